// Colour conversion of the sample program's console output, chunk by chunk as the host converts
// it, against the aha converter on the same text and against a plain copy of the text; one
// chunk packed with escape codes at growing sizes, whose time per byte must stay flat; and one
// megabyte of escape codes in one chunk, whose time per byte must match the recording's.
#include "bench/console/SampleOutput.h"
#include "bench/support/RecordingReporter.h"
#include "host/Chromule.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The recording repeated to a few megabytes, so that aha's process start hardly counts.
constexpr int repetitions = 2000;

const QStringList &input()
{
    static const QStringList chunks = [] {
        QStringList repeated;
        const QStringList recorded = vq::bench::sampleConsoleChunks();
        for (int i = 0; i < repetitions; ++i)
            repeated += recorded;
        return repeated;
    }();
    return chunks;
}

qint64 inputBytes()
{
    qint64 bytes = 0;
    for (const QString &chunk : input())
        bytes += chunk.toUtf8().size();
    return bytes;
}

void setBytes(benchmark::State &state)
{
    state.SetBytesProcessed(inputBytes() * qint64(state.iterations()));
}

void convertWithChromule(benchmark::State &state)
{
    const vq::host::Chromule chromule;
    for (auto _ : state) {
        for (const QString &chunk : input())
            benchmark::DoNotOptimize(chromule.attributedStringWithANSIEscapedString(chunk));
    }
    setBytes(state);
}
BENCHMARK(convertWithChromule)->Unit(benchmark::kMillisecond);

void appendPlainText(benchmark::State &state)
{
    for (auto _ : state) {
        QString log;
        for (const QString &chunk : input())
            log.append(chunk);
        benchmark::DoNotOptimize(log);
    }
    setBytes(state);
}
BENCHMARK(appendPlainText)->Unit(benchmark::kMillisecond);

void convertWithAha(benchmark::State &state)
{
    const QString aha = QStandardPaths::findExecutable(QStringLiteral("aha"));
    QTemporaryFile text;
    if (aha.isEmpty() || !text.open()) {
        state.SkipWithError("aha is not installed");
        return;
    }
    text.write(input().join(QString()).toUtf8());
    text.flush();
    for (auto _ : state) {
        QProcess process;
        process.setStandardInputFile(text.fileName());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(aha, {QStringLiteral("--no-header")});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("aha failed");
            return;
        }
    }
    setBytes(state);
}
BENCHMARK(convertWithAha)->Unit(benchmark::kMillisecond)->UseRealTime(); // the work is in aha's process

constexpr int fewestCodes = 1024;
constexpr int mostCodes = 64 * 1024;

constexpr qsizetype megabyte = 1 << 20;

// A colour code that leaves the colour before it open, and one character.
QString escapeCodeAndCharacter(int index)
{
    return QStringLiteral("\x1b[38;5;%1mx").arg(16 + index % 240);
}

QString chunkOfEscapeCodes(int codes)
{
    QString chunk;
    for (int i = 0; i < codes; ++i)
        chunk += escapeCodeAndCharacter(i);
    return chunk;
}

QString megabyteOfEscapeCodes()
{
    QString chunk;
    for (int i = 0; chunk.size() < megabyte; ++i)
        chunk += escapeCodeAndCharacter(i);
    return chunk;
}

void convertOneChunk(benchmark::State &state, const QString &chunk)
{
    const vq::host::Chromule chromule;
    for (auto _ : state)
        benchmark::DoNotOptimize(chromule.attributedStringWithANSIEscapedString(chunk));
    state.SetBytesProcessed(chunk.toUtf8().size() * qint64(state.iterations()));
}

void convertEscapeCodesInOneChunk(benchmark::State &state)
{
    convertOneChunk(state, chunkOfEscapeCodes(int(state.range(0))));
}
BENCHMARK(convertEscapeCodesInOneChunk)
    ->RangeMultiplier(4)
    ->Range(fewestCodes, mostCodes)
    ->Unit(benchmark::kMillisecond);

void convertMegabyteOfEscapeCodes(benchmark::State &state)
{
    convertOneChunk(state, megabyteOfEscapeCodes());
}
BENCHMARK(convertMegabyteOfEscapeCodes)->Unit(benchmark::kMillisecond);

// Time per byte of the megabyte of escape codes against that of the recorded output, chunk by
// chunk: near 1 when a flood of codes costs no more per byte than ordinary coloured output.
void printMegabyteRatio(const vq::bench::RecordingReporter &reporter)
{
    const auto ratio = reporter.ratio("convertMegabyteOfEscapeCodes", "convertWithChromule");
    if (ratio) {
        std::printf("ratio: time per byte, 1 MB of escape codes in one chunk / recorded output: "
                    "%.2f\n",
                    *ratio * double(inputBytes()) / double(megabyteOfEscapeCodes().toUtf8().size()));
    }
}

// Time per byte at each size against the smallest: near 1 when conversion is linear.
void printTimePerByteRatios(const vq::bench::RecordingReporter &reporter)
{
    const std::string name = "convertEscapeCodesInOneChunk/";
    const std::string baseline = name + std::to_string(fewestCodes);
    for (int codes = fewestCodes * 4; codes <= mostCodes; codes *= 4) {
        const auto ratio = reporter.ratio(name + std::to_string(codes), baseline);
        if (ratio) {
            std::printf("ratio: time per byte, %dk codes / %dk codes in one chunk: %.2f\n",
                        codes / 1024, fewestCodes / 1024, *ratio / (codes / fewestCodes));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv); // the converter's fonts need the GUI
    benchmark::Initialize(&argc, argv);
    if (input().isEmpty()) {
        std::fprintf(stderr, "the sample program's recorded output is missing\n");
        return 1;
    }
    vq::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto againstAha = reporter.ratio("convertWithChromule", "convertWithAha/real_time");
    const auto againstCopy = reporter.ratio("convertWithChromule", "appendPlainText");
    printTimePerByteRatios(reporter);
    printMegabyteRatio(reporter);
    if (!againstCopy)
        return 1;
    if (againstAha)
        std::printf("ratio: conversion time, Chromule / aha: %.2f\n", *againstAha);
    std::printf("ratio: conversion time, Chromule / plain copy: %.2f\n", *againstCopy);
    return 0;
}
