// Answers the data classes' boxes through the platform's responder and keeps what it was asked.
#pragma once

#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"

#include <QtCore/QList>

namespace tv::test {

class BoxResponder {
public:
    explicit BoxResponder(int answer = IDOK)
    {
        tv::SetMessageBoxResponder([this, answer](const tv::MessageBoxRequest& request) {
            m_requests.append(request);
            return answer;
        });
    }
    ~BoxResponder() { tv::SetMessageBoxResponder({}); }
    BoxResponder(const BoxResponder&) = delete;
    BoxResponder& operator=(const BoxResponder&) = delete;

    int Count() const { return static_cast<int>(m_requests.size()); }
    const tv::MessageBoxRequest& Last() const { return m_requests.back(); }
    void Clear() { m_requests.clear(); }

private:
    QList<tv::MessageBoxRequest> m_requests;
};

} // namespace tv::test
