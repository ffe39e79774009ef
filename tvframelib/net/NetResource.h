// Resource ids of the networking subsystem, shared by its code and its resource script
// (tvframelib/res/Net.rc). Plain #defines, so that the resource compiler reads them too.
#pragma once

// The send-mail dialog (CMailer).
#define IDD_MAILER              211
#define IDC_MAIL_TO             1000
#define IDC_MAIL_SUBJECT        1001
#define IDC_MAIL_BODY           1004
#define IDC_MAIL_CC             1005
#define IDC_MAIL_ATTACHMENT     1007
