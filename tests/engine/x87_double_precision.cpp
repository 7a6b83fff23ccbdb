// Sets the x87 unit to 53-bit precision with every exception masked before any test runs,
// as Windows starts a 32-bit program, so that the 32-bit Linux build meets the engine's
// arithmetic in the state the Windows program does; and checks that the setting holds.
#include <fpu_control.h>

#include <gtest/gtest.h>

namespace {

constexpr fpu_control_t kWindowsControlWord = _FPU_DOUBLE | _FPU_RC_NEAREST | _FPU_MASK_IM | _FPU_MASK_DM | _FPU_MASK_ZM
    | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM;

struct X87DoublePrecision {
    X87DoublePrecision()
    {
        fpu_control_t control = kWindowsControlWord;
        _FPU_SETCW(control);
    }
};

const X87DoublePrecision g_x87DoublePrecision;

TEST(X87DoublePrecision, ControlWordIsSetBeforeTheTests)
{
    fpu_control_t control = 0;
    _FPU_GETCW(control);
    EXPECT_EQ(
        control & (_FPU_EXTENDED | _FPU_RC_ZERO | 0x3F), kWindowsControlWord & (_FPU_EXTENDED | _FPU_RC_ZERO | 0x3F));
}

// 1 + 2^-60 needs 61 significant bits: the 64-bit precision keeps it, the 53-bit one rounds
// it to 1. This shows that the processor (or its emulator) obeys the setting.
TEST(X87DoublePrecision, LongDoubleSumsRoundTo53Bits)
{
    volatile long double one = 1.0L;
    volatile long double tiny = 0x1p-60L;
    volatile long double sum = one + tiny;
    EXPECT_EQ(sum, 1.0L);
}

} // namespace
