#include "shell/command_ending.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace loopcalc {
namespace {

class EndBySignalTest : public testing::TestWithParam<int> {};

// The engine's runner blocks these signals while it waits; the end must still come by them.
TEST_P(EndBySignalTest, EndsByTheSignalEvenWhenItIsBlockedOrIgnored) {
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            std::signal(signal, SIG_IGN);
            sigset_t blocked;
            sigemptyset(&blocked);
            sigaddset(&blocked, signal);
            ::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
            std::ostringstream out;
            EndBySignal(signal, out, std::cerr);
        },
        testing::KilledBySignal(signal), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndBySignalTest, testing::Values(SIGINT, SIGTERM, SIGHUP));

// A file's stream keeps what it was given until flushed; a process ended by a signal never
// flushes it of its own.
TEST(EndBySignalOutputTest, WhatWasWrittenToBothStreamsIsFlushedBeforeTheEnd) {
    const std::string outPath = testing::TempDir() + "end_by_signal_out.txt";
    const std::string errorsPath = testing::TempDir() + "end_by_signal_errors.txt";
    EXPECT_EXIT(
        {
            std::ofstream out(outPath);
            std::ofstream errors(errorsPath);
            out << "the report";
            errors << "the last words";
            EndBySignal(SIGTERM, out, errors);
        },
        testing::KilledBySignal(SIGTERM), "");
    const auto contents = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(contents(outPath), "the report");
    EXPECT_EQ(contents(errorsPath), "the last words");
    std::remove(outPath.c_str());
    std::remove(errorsPath.c_str());
}

}  // namespace
}  // namespace loopcalc
