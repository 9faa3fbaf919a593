// The software extended type against the x87 on fuzzed operands: one operation on two 80-bit
// operands (any encoding the x87 itself produces), or a fuzzed decimal read by both readers;
// the results must agree bit for bit.
#include "FuzzCheck.h"
#include "support/ExtendedDifferential.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

using namespace ratiowise;
using namespace ratiowise::differential;

namespace {

SoftExtended Operand(FuzzedDataProvider& in) {
    const auto signExponent = in.ConsumeIntegral<std::uint16_t>();
    const auto significand = in.ConsumeIntegral<std::uint64_t>();
    return Valid(signExponent, significand);
}

void Agree(const std::string& mismatch) {
    if (!mismatch.empty()) {
        std::fprintf(stderr, "%s\n", mismatch.c_str());
    }
    FUZZ_CHECK(mismatch.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int choice = in.ConsumeIntegralInRange<int>(0, OperationCount);
    if (choice == OperationCount) {
        const bool negative = in.ConsumeBool();
        const long exponent = in.ConsumeIntegralInRange<long>(-40000, 40000);
        std::string digits = in.ConsumeRemainingBytesAsString();
        for (char& c : digits) {
            c = static_cast<char>('0' + static_cast<unsigned char>(c) % 10);
        }
        Agree(DecimalMismatch(negative, digits, exponent));
        return 0;
    }
    const SoftExtended a = Operand(in);
    const SoftExtended b = Operand(in);
    Agree(Mismatch(static_cast<Operation>(choice), a, b));
    return 0;
}
