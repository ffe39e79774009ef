// Replays the seed corpus and every committed finding of each fuzz target through its entry
// function, so that an input that once broke a parser is tried again in every test run. A
// finding that comes back crashes or aborts this test program, naming the file it was running.
#include "tests/fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cstdio>

namespace {

QStringList InputsOf(const QString& target)
{
    QStringList files;
    for (const char* kind : {"corpus", "regressions"}) {
        const QDir dir(QStringLiteral(TV_FUZZ_DIR "/%1/%2").arg(QLatin1String(kind), target));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    return files;
}

class FuzzReplay : public ::testing::TestWithParam<tv::fuzz::Target> {
protected:
    void SetUp() override { tv::fuzz::SetUpEnvironment(); }
    void TearDown() override { tv::fuzz::TearDownEnvironment(); }
};

TEST_P(FuzzReplay, CorpusAndFindingsPass)
{
    const QStringList files = InputsOf(QLatin1String(GetParam().name));
    ASSERT_FALSE(files.isEmpty()) << "no seed inputs for " << GetParam().name;
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        const QByteArray bytes = file.readAll();
        // Printed before the run, so that a crash names its input.
        std::fprintf(stderr, "replaying %s\n", qPrintable(path));
        GetParam().entry(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(tv::fuzz::Targets()),
                         [](const ::testing::TestParamInfo<tv::fuzz::Target>& info) { return std::string(info.param.name); });

} // namespace
