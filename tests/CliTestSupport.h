// The command line run in the test's own process: its status and the two streams it wrote.
// The run reads LC_NUMERIC from the environment and sets the enabled flags, both process-wide,
// so the fixture starts every test from LC_ALL=C and the program's flags, puts both back
// afterwards, and fails a test whose run left the process's own locale changed.
#pragma once

#include "cli/Commands.h"
#include "model/FrequencyModel.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ratiowise::testing {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline CliResult RunCli(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    CliResult result;
    result.exitCode = cli::Run(args, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Sets an environment variable for the life of the object, then puts back what was there.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        Set(name, value);
    }
    ~ScopedEnvironment() {
        if (old_) {
            Set(name_.c_str(), old_->c_str());
        } else {
            Unset(name_.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
#ifdef _WIN32
    static void Set(const char* name, const char* value) {
        _putenv_s(name, value);
    }
    static void Unset(const char* name) {
        _putenv_s(name, "");
    }
#else
    static void Set(const char* name, const char* value) {
        setenv(name, value, 1);
    }
    static void Unset(const char* name) {
        unsetenv(name);
    }
#endif

    std::string name_;
    std::optional<std::string> old_;
};

// Sets the process's LC_NUMERIC for the life of the object, then puts back what was there.
class ScopedNumericLocale {
  public:
    explicit ScopedNumericLocale(const char* name) : old_(std::setlocale(LC_NUMERIC, nullptr)) {
        ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~ScopedNumericLocale() { std::setlocale(LC_NUMERIC, old_.c_str()); }
    ScopedNumericLocale(const ScopedNumericLocale&) = delete;
    ScopedNumericLocale& operator=(const ScopedNumericLocale&) = delete;

    bool ok() const { return ok_; }

  private:
    std::string old_;
    bool ok_ = false;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetEnabledFlags();
        localeBefore_ = std::setlocale(LC_NUMERIC, nullptr);
        cLocale_.emplace("LC_ALL", "C");
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        tempDir_ = std::filesystem::path(RATIOWISE_TEST_TMPDIR) /
                   (std::string(test->test_suite_name()) + "." + test->name());
        std::filesystem::remove_all(tempDir_);
        std::filesystem::create_directories(tempDir_);
    }

    void TearDown() override {
        EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), localeBefore_)
            << "a run left the process's locale changed";
        cLocale_.reset();
        ResetEnabledFlags();
        std::filesystem::remove_all(tempDir_);
    }

    // A directory of this test's own, empty at the start.
    const std::filesystem::path& TempDir() const { return tempDir_; }

  private:
    std::string localeBefore_;
    std::optional<ScopedEnvironment> cLocale_;
    std::filesystem::path tempDir_;
};

} // namespace ratiowise::testing
