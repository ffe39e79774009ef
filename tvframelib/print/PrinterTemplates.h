// The dialog templates of the printer definitions, the printer choice and the copies prompt,
// taken from the library's own resources: a program may use the same numbers for dialogs of
// its own.
#pragma once

namespace tv::rc {
struct DialogTemplate;
}

// Null when the library's resources lack the template.
const tv::rc::DialogTemplate* PrintersTemplate(unsigned id);
