// The main() of every test program: a QApplication on the offscreen platform, so that
// widgets, timers and event loops work headless, then GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Each test starts with the event queues empty. A test that shows a window and ends without
// handling events leaves the platform's notices (activation of a window since destroyed,
// posted messages, deferred deletions) behind, and the next test would get them in its own
// first message loop: the focus taken from its window, its posted messages run out of turn.
class DrainEventsBetweenTests : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DrainEventsBetweenTests);
    const int result = RUN_ALL_TESTS();
    // What the last test left to be deleted later goes now, as at the end of an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
