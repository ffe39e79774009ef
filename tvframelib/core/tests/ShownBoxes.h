// Records the message boxes shown while it lives (each answered OK) and checks that they
// are plain OK boxes; the responder is removed again at the end of the scope.
#pragma once

#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"

#include <gtest/gtest.h>
#include <vector>

class ShownBoxes {
public:
    ShownBoxes()
    {
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& box) {
            EXPECT_EQ(box.type, MB_OK);
            texts.push_back(box.text);
            return IDOK;
        });
    }
    ~ShownBoxes() { tv::SetMessageBoxResponder({}); }
    ShownBoxes(const ShownBoxes&) = delete;
    ShownBoxes& operator=(const ShownBoxes&) = delete;

    std::vector<CString> texts;
};
