/*
 * Performs exact arithmetic, comparison and conversion on decimals made of a 96-bit magnitude and
 * a flags word that holds the sign and the scale, the number of decimal places. An operation
 * widens its operands into 320-bit integers, works on them without rounding where it can, and then
 * goes through Fit, which drops decimal places until the result fits 96 bits and 28 places, or
 * straight through Store when the result is a whole number known to fit. Align comes first
 * wherever two operands must share a scale before they are added, subtracted or compared.
 * Operations that can overflow report it in a returned status code, and no state is kept between
 * calls. The static table at the end binds the class library's method names to these functions.
 */
#include "libtavrec/icalls/Decimal.h"

#include "libtavrec/icalls/ImplementedCalls.h"

#include "libtavrec/icalls/NumberParsing.h"
#include "libtavrec/vm/Object.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace tavrec::icalls
{
namespace
{
// The scale occupies bits 16 to 23 of the flags and the sign bit 31, so 0x80020000 marks a
// negative value with two decimal places.
constexpr uint32_t kScaleMask = 0x00FF0000u;
constexpr uint32_t kSignBit = 0x80000000u;
constexpr int32_t kMaxScale = 28;
constexpr int kLimbs = 10; // 320 bits: a 96-bit magnitude times 10^57 still fits

// Indexed by the number of places. 10^9 is the largest power of ten that fits 32 bits, which is
// why longer shifts are split into steps of at most nine places.
constexpr uint32_t kPowersOfTen[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// An unsigned integer of 32-bit limbs, least significant first; wide enough for every exact
// intermediate these operations form.
struct Wide
{
    // Starts as zero, and limbs above the used ones must stay zero: Used, the comparisons and the
    // fixed-length loops all read them.
    std::array<uint32_t, kLimbs> limb{};

    // Takes the magnitude only; callers carry the sign and the scale separately.
    static Wide Of(const DecimalValue& value)
    {
        Wide wide;
        wide.limb[0] = value.lo;
        wide.limb[1] = value.mid;
        wide.limb[2] = value.hi;
        return wide;
    }
    // Counts limbs up to the highest non-zero one, so zero has none and the loops bounded by this
    // count do nothing for it.
    int Used() const
    {
        int used = kLimbs;
        while (used > 0 && limb[used - 1] == 0)
            --used;
        return used;
    }
    bool IsZero() const { return Used() == 0; }
    bool FitsIn96Bits() const { return Used() <= 3; }
    bool FitsIn64Bits() const { return Used() <= 2; }
    uint64_t Low64() const { return (uint64_t(limb[1]) << 32) | limb[0]; }

    // false when the product no longer fits.
    bool MultiplySmall(uint32_t factor)
    {
        // Taken before the loop because the carry may add a limb. A product of two 32-bit values
        // plus a 32-bit carry cannot overflow 64 bits.
        const int used = Used();
        uint64_t carry = 0;
        for (int i = 0; i < used; ++i)
        {
            const uint64_t product = uint64_t(limb[i]) * factor + carry;
            limb[i] = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        if (carry == 0)
            return true;
        // By now the limbs hold the truncated product, so after a false result the value is no
        // longer usable.
        if (used == kLimbs)
            return false;
        limb[used] = static_cast<uint32_t>(carry);
        return true;
    }
    bool MultiplyByPowerOfTen(int32_t places)
    {
        // Works in steps of up to nine places: 20 places become factors of 10^9, 10^9 and 10^2.
        // Zero or negative places leave the number as it is.
        for (; places > 0; places -= 9)
            if (!MultiplySmall(kPowersOfTen[std::min(places, 9)]))
                return false;
        return true;
    }
    // Returns the remainder.
    uint32_t DivideSmall(uint32_t divisor)
    {
        // Divides in place from the top limb down. The running remainder stays below the divisor,
        // so each partial quotient fits 32 bits.
        uint64_t remainder = 0;
        for (int i = Used() - 1; i >= 0; --i)
        {
            const uint64_t part = (remainder << 32) | limb[i];
            limb[i] = static_cast<uint32_t>(part / divisor);
            remainder = part % divisor;
        }
        return static_cast<uint32_t>(remainder);
    }
    void AddSmall(uint32_t value)
    {
        // The value itself is the first carry, and the loop ends as soon as nothing is left to
        // propagate.
        uint64_t carry = value;
        for (int i = 0; i < kLimbs && carry != 0; ++i)
        {
            const uint64_t sum = uint64_t(limb[i]) + carry;
            limb[i] = static_cast<uint32_t>(sum);
            carry = sum >> 32;
        }
    }
};

int CompareWide(const Wide& a, const Wide& b)
{
    // The highest differing limb decides, so the scan runs from the most significant end.
    for (int i = kLimbs - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i])
            return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
}

// A carry out of the top limb would be lost. Operands aligned from valid scales stay below 190
// bits, far from that limit.
Wide AddWide(const Wide& a, const Wide& b)
{
    Wide sum;
    uint64_t carry = 0;
    for (int i = 0; i < kLimbs; ++i)
    {
        const uint64_t part = uint64_t(a.limb[i]) + b.limb[i] + carry;
        sum.limb[i] = static_cast<uint32_t>(part);
        carry = part >> 32;
    }
    return sum;
}

// a - b for a >= b.
Wide SubtractWide(const Wide& a, const Wide& b)
{
    Wide difference;
    int64_t borrow = 0;
    for (int i = 0; i < kLimbs; ++i)
    {
        // A negative part keeps the right low 32 bits modulo 2^32, and the borrow takes the
        // missing 2^32 from the next limb.
        const int64_t part = int64_t(a.limb[i]) - b.limb[i] - borrow;
        difference.limb[i] = static_cast<uint32_t>(part);
        borrow = part < 0 ? 1 : 0;
    }
    return difference;
}

// Schoolbook multiplication, one row for each limb of a. Two 96-bit magnitudes give at most 192
// bits, so the columns cut off at kLimbs are not needed for them.
Wide MultiplyWide(const Wide& a, const Wide& b)
{
    Wide product;
    const int usedA = a.Used();
    const int usedB = b.Used();
    for (int i = 0; i < usedA; ++i)
    {
        uint64_t carry = 0;
        for (int j = 0; j < usedB && i + j < kLimbs; ++j)
        {
            // The largest possible sum, (2^32 - 1)^2 + 2 * (2^32 - 1), is exactly 2^64 - 1, so
            // this cannot overflow.
            const uint64_t part = uint64_t(a.limb[i]) * b.limb[j] + product.limb[i + j] + carry;
            product.limb[i + j] = static_cast<uint32_t>(part);
            carry = part >> 32;
        }
        // Earlier rows ended one limb lower, so this limb is still zero and the carry can be
        // assigned instead of added.
        if (i + usedB < kLimbs)
            product.limb[i + usedB] = static_cast<uint32_t>(carry);
    }
    return product;
}

// Long division (Knuth's algorithm D); the divisor is not zero.
void DivideWide(const Wide& dividend, const Wide& divisor, Wide& quotient, Wide& remainder)
{
    quotient = Wide{};
    remainder = Wide{};
    const int n = divisor.Used();
    const int m = dividend.Used();
    // A dividend with fewer limbs is smaller than the divisor: the quotient is zero and the whole
    // dividend remains.
    if (m < n)
    {
        remainder = dividend;
        return;
    }
    // The general path reads the divisor's second-highest limb, so a single-limb divisor has to be
    // handled here.
    if (n == 1)
    {
        quotient = dividend;
        remainder.limb[0] = quotient.DivideSmall(divisor.limb[0]);
        return;
    }
    // Shifts the divisor until its top bit is set, and the dividend by the same amount. This
    // leaves the quotient unchanged and keeps the digit estimates below close to the true digits.
    // The limb given to the builtin is non-zero, as the builtin requires.
    const int shift = __builtin_clz(divisor.limb[n - 1]);
    std::array<uint32_t, kLimbs> v{};
    std::array<uint32_t, kLimbs + 1> u{};
    for (int i = n - 1; i > 0; --i)
        v[i] = (divisor.limb[i] << shift) | (shift ? uint32_t(uint64_t(divisor.limb[i - 1]) >> (32 - shift)) : 0);
    v[0] = divisor.limb[0] << shift;
    // The extra limb receives the bits pushed out of the top of the dividend.
    u[m] = shift ? uint32_t(uint64_t(dividend.limb[m - 1]) >> (32 - shift)) : 0;
    for (int i = m - 1; i > 0; --i)
        u[i] = (dividend.limb[i] << shift) | (shift ? uint32_t(uint64_t(dividend.limb[i - 1]) >> (32 - shift)) : 0);
    u[0] = dividend.limb[0] << shift;

    for (int j = m - n; j >= 0; --j)
    {
        // Estimates one 32-bit quotient digit from the top two limbs of the current remainder and
        // the top limb of the divisor.
        const uint64_t top = (uint64_t(u[j + n]) << 32) | u[j + n - 1];
        uint64_t qhat = top / v[n - 1];
        uint64_t rhat = top % v[n - 1];
        // Compares the estimate against the next limb as well, which leaves it at most one too
        // large. Once rhat reaches 2^32 the test can no longer succeed, and shifting rhat would
        // overflow, hence the break.
        while (qhat >= (uint64_t(1) << 32) || qhat * v[n - 2] > ((rhat << 32) | u[j + n - 2]))
        {
            --qhat;
            rhat += v[n - 1];
            if (rhat >= (uint64_t(1) << 32))
                break;
        }
        // Subtracts qhat times the divisor from the current window of u. The carry belongs to the
        // multiplication and the borrow to the subtraction, so they are tracked apart.
        int64_t borrow = 0;
        uint64_t carry = 0;
        for (int i = 0; i < n; ++i)
        {
            const uint64_t product = qhat * v[i] + carry;
            carry = product >> 32;
            const int64_t part = int64_t(u[i + j]) - int64_t(product & 0xFFFFFFFFu) - borrow;
            u[i + j] = static_cast<uint32_t>(part);
            borrow = part < 0 ? 1 : 0;
        }
        const int64_t part = int64_t(u[j + n]) - int64_t(carry) - borrow;
        u[j + n] = static_cast<uint32_t>(part);
        if (part < 0)
        {
            // qhat was one too large: add the divisor back.
            --qhat;
            uint64_t sum = 0;
            for (int i = 0; i < n; ++i)
            {
                sum = uint64_t(u[i + j]) + v[i] + (sum >> 32);
                u[i + j] = static_cast<uint32_t>(sum);
            }
            // The carry of the addition cancels the borrow that made the top limb wrap around.
            u[j + n] += static_cast<uint32_t>(sum >> 32);
        }
        quotient.limb[j] = static_cast<uint32_t>(qhat);
    }
    // What is left in u is the remainder times 2^shift, so shifting back restores its true size.
    for (int i = 0; i < n; ++i)
        remainder.limb[i] = (u[i] >> shift) | (shift ? uint32_t(uint64_t(u[i + 1]) << (32 - shift)) : 0);
}

Wide PowerOfTen(int32_t places)
{
    Wide power;
    power.limb[0] = 1;
    power.MultiplyByPowerOfTen(places);
    return power;
}

// The field is eight bits wide and can read up to 255, which is why callers check it with
// ScaleIsValid before they rely on 28 as the limit.
int32_t ScaleOf(const DecimalValue& value) { return static_cast<int32_t>((value.flags & kScaleMask) >> 16); }
// This can be true for a zero magnitude too, so code that cares about negative zero has to test
// both.
bool IsNegative(const DecimalValue& value) { return (value.flags & kSignBit) != 0; }
bool IsZero(const DecimalValue& value) { return (value.lo | value.mid | value.hi) == 0; }

// Writes a magnitude that fits in 96 bits with a scale of 0..28, keeping the other flag bits.
void Store(DecimalValue* destination, const Wide& magnitude, int32_t scale, bool negative)
{
    destination->lo = magnitude.limb[0];
    destination->mid = magnitude.limb[1];
    destination->hi = magnitude.limb[2];
    destination->flags = (destination->flags & ~(kScaleMask | kSignBit)) | (uint32_t(scale) << 16) |
                         (negative ? kSignBit : 0u);
}

// Brings an exact magnitude at a scale of at least 0 into 96 bits and at most 28 places, dropping
// places and rounding half away from zero once; fails when it does not fit even at scale 0.
int32_t Fit(Wide magnitude, int32_t scale, bool negative, DecimalValue* destination)
{
    for (;;)
    {
        uint32_t firstDropped = 0;
        bool dropped = false;
        while (!magnitude.FitsIn96Bits() || scale > kMaxScale)
        {
            if (magnitude.IsZero())
            {
                scale = kMaxScale;
                break;
            }
            // With no decimal places left, only integer digits could be dropped, and that would
            // change the value's size.
            if (scale == 0)
                return kDecimalOverflow;
            // Drop as many places as are surely too many, at most 9 at a time.
            int32_t places = scale > kMaxScale ? scale - kMaxScale : 1;
            // The top limb may hold a single bit, so only the bits below it count as certain
            // excess. The factor 3/10 lies just under log10(2), so the estimate never drops too
            // much: five limbs give 32 excess bits and nine places.
            if (const int excessBits = magnitude.Used() * 32 - 96 - 32; excessBits > 0)
                places = std::max(places, excessBits * 3 / 10);
            // Capping at scale keeps the scale from going negative, and capping at 9 stays within
            // the table.
            places = std::min({places, scale, 9});
            const uint32_t remainder = magnitude.DivideSmall(kPowersOfTen[places]);
            // The leading digit of the chunk just removed: for three places, a remainder of 507
            // gives 507 / 100 = 5. A leading 5 or more means the chunk is at least half a unit of
            // the last place kept, whatever digits follow.
            firstDropped = remainder / kPowersOfTen[places - 1];
            dropped = true;
            scale -= places;
        }
        if (dropped && firstDropped >= 5)
        {
            // Rounding can spill over. 792281625142643375935439503355 at scale 2 loses its last
            // digit and rounds up to 2^96 at scale 1; the next pass drops the 6 and gives
            // 7922816251426433759354395034 at scale 0.
            magnitude.AddSmall(1);
            if (!magnitude.FitsIn96Bits())
                continue; // 2^96 after rounding up: drop one more place
        }
        Store(destination, magnitude, scale, negative);
        return kDecimalOk;
    }
}

// Both magnitudes at the larger scale, exactly.
void Align(const DecimalValue& a, const DecimalValue& b, Wide& alignedA, Wide& alignedB, int32_t& scale)
{
    // For 1.5 and 0.25 this gives 150 and 25 at scale 2. With valid scales at most 28 places are
    // added, so the products stay below 190 bits and the multiplications cannot fail.
    const int32_t scaleA = ScaleOf(a);
    const int32_t scaleB = ScaleOf(b);
    scale = std::max(scaleA, scaleB);
    alignedA = Wide::Of(a);
    alignedB = Wide::Of(b);
    alignedA.MultiplyByPowerOfTen(scale - scaleA);
    alignedB.MultiplyByPowerOfTen(scale - scaleB);
}

bool ScaleIsValid(const DecimalValue& value) { return ScaleOf(value) <= kMaxScale; }

// Magnitude over 10^places, rounded half away from zero.
Wide RoundedIntegerPart(const DecimalValue& value, bool* droppedSomething = nullptr)
{
    // For 2.5 the division 25 / 10 leaves 2 with remainder 5; twice 5 reaches the divisor, so the
    // result is 3. Doubling the remainder avoids having to halve the divisor.
    const Wide divisor = PowerOfTen(ScaleOf(value));
    Wide quotient, remainder;
    DivideWide(Wide::Of(value), divisor, quotient, remainder);
    if (droppedSomething != nullptr)
        *droppedSomething = !remainder.IsZero();
    if (CompareWide(AddWide(remainder, remainder), divisor) >= 0)
        quotient.AddSmall(1);
    return quotient;
}
}

// Adds b to a in place. The value in a changes only on success, because Fit stores nothing when it
// reports an overflow.
int32_t Decimal::Increment(DecimalValue* a, const DecimalValue* b)
{
    if (!ScaleIsValid(*a) || !ScaleIsValid(*b))
        return kDecimalScaleTooLarge;
    Wide magnitudeA, magnitudeB;
    int32_t scale = 0;
    Align(*a, *b, magnitudeA, magnitudeB, scale);
    const bool negativeA = IsNegative(*a);
    if (negativeA == IsNegative(*b))
        return Fit(AddWide(magnitudeA, magnitudeB), scale, negativeA, a);
    // Signs differ: the larger magnitude gives the sign; equal magnitudes keep a's.
    if (CompareWide(magnitudeB, magnitudeA) > 0)
        return Fit(SubtractWide(magnitudeB, magnitudeA), scale, !negativeA, a);
    return Fit(SubtractWide(magnitudeA, magnitudeB), scale, negativeA, a);
}

// Multiplies into a. Magnitudes multiply and scales add: 1.5 * 0.25 is 15 * 25 = 375 at scale 3,
// or 0.375. The combined scale can reach 56 before Fit reduces it.
int32_t Decimal::Multiply(DecimalValue* a, const DecimalValue* b)
{
    if (!ScaleIsValid(*a) || !ScaleIsValid(*b))
        return kDecimalOverflow;
    const Wide product = MultiplyWide(Wide::Of(*a), Wide::Of(*b));
    return Fit(product, ScaleOf(*a) + ScaleOf(*b), IsNegative(*a) != IsNegative(*b), a);
}

int32_t Decimal::Divide(DecimalValue* result, const DecimalValue* a, const DecimalValue* b)
{
    // The divisor is tested first: 0 / 0 is a division by zero, not 1.
    if (IsZero(*b))
        return kDecimalDivideByZero;
    if (!ScaleIsValid(*a) || !ScaleIsValid(*b))
        return kDecimalOverflow;
    const bool negative = IsNegative(*a) != IsNegative(*b);
    Wide magnitudeA, magnitudeB;
    int32_t alignedScale = 0;
    Align(*a, *b, magnitudeA, magnitudeB, alignedScale);
    // Equality is tested on the aligned magnitudes, so 2.0 / 2.00 takes this path as well.
    if (CompareWide(magnitudeA, magnitudeB) == 0)
    {
        // x / x and x / -x are exactly 1 and -1 with scale 0, whatever the scales.
        Wide one;
        one.limb[0] = 1;
        Store(result, one, 0, negative);
        return kDecimalOk;
    }
    if (IsZero(*a))
        return kDecimalOk;
    // One place more than can be kept, so that the place that decides the rounding is exact.
    const int32_t idealScale = std::max(0, ScaleOf(*a) - ScaleOf(*b));
    // Chosen so that the integer quotient has scale 29 whatever the operand scales are. It ranges
    // from 1 to 57, and the largest dividend still fits the 320 bits. For 1 / 3 the quotient is 29
    // threes, and Fit drops the last one.
    const int32_t extraPlaces = kMaxScale + 1 - ScaleOf(*a) + ScaleOf(*b);
    Wide dividend = Wide::Of(*a);
    dividend.MultiplyByPowerOfTen(extraPlaces);
    Wide quotient, remainder;
    DivideWide(dividend, Wide::Of(*b), quotient, remainder);
    int32_t scale = kMaxScale + 1;
    if (remainder.IsZero())
    {
        // Exact: the fewest places down to the scale difference.
        while (scale > idealScale)
        {
            // The division works in place, so it is tried on a copy that is discarded when the
            // last digit is not zero. 1.00 / 2 gives 50 * 10^27 at scale 29 and stops at the scale
            // difference 2, as 0.50; 1 / 4 stops at 25 with scale 2 because its last digit is 5.
            Wide copy = quotient;
            if (copy.DivideSmall(10) != 0)
                break;
            quotient = copy;
            --scale;
        }
    }
    return Fit(quotient, scale, negative, result);
}

int32_t Decimal::IntegerDivide(DecimalValue* result, const DecimalValue* a, const DecimalValue* b)
{
    if (IsZero(*b))
        return kDecimalDivideByZero;
    if (!ScaleIsValid(*a) || !ScaleIsValid(*b))
        return kDecimalOverflow;
    if (IsZero(*a))
        return kDecimalOk;
    // a / b = (A * 10^scaleB) / (B * 10^scaleA), truncated.
    Wide dividend = Wide::Of(*a);
    // Cross-multiplying by the other operand's power of ten removes both scales: 7.5 / 2 becomes
    // 75 / 20, which truncates to 3.
    dividend.MultiplyByPowerOfTen(ScaleOf(*b));
    Wide divisor = Wide::Of(*b);
    divisor.MultiplyByPowerOfTen(ScaleOf(*a));
    Wide quotient, remainder;
    DivideWide(dividend, divisor, quotient, remainder);
    // A fractional divisor can make the quotient larger than the dividend, so a valid input may
    // still exceed 96 bits.
    if (!quotient.FitsIn96Bits())
        return kDecimalOverflow;
    Store(result, quotient, 0, IsNegative(*a));
    return kDecimalOk;
}

// Returns -1, 0 or 1 by numeric value, so 1.0 and 1.00 compare equal.
int32_t Decimal::Compare(const DecimalValue* a, const DecimalValue* b)
{
    const bool zeroA = IsZero(*a);
    const bool zeroB = IsZero(*b);
    if (zeroA && zeroB)
        return 0;
    // A negative zero counts as non-negative here, so it sorts above -5 and below 5 just like a
    // plain zero.
    const bool negativeA = IsNegative(*a) && !zeroA;
    const bool negativeB = IsNegative(*b) && !zeroB;
    if (negativeA != negativeB)
        return negativeA ? -1 : 1;
    Wide magnitudeA, magnitudeB;
    int32_t scale = 0;
    Align(*a, *b, magnitudeA, magnitudeB, scale);
    const int order = CompareWide(magnitudeA, magnitudeB);
    // Between negative values the larger magnitude is the smaller number: for -2 and -3 the
    // magnitudes give -1, which is negated to 1.
    return negativeA ? -order : order;
}

// Multiplies a by 10^k, by changing the scale alone where possible: 1.25 with k = 1 only goes from
// scale 2 to scale 1 and becomes 12.5.
int32_t Decimal::SetExponent(DecimalValue* a, int32_t k)
{
    // Computed in 64 bits because subtracting an extreme k could overflow 32.
    const int64_t scale = int64_t(ScaleOf(*a)) - k;
    if (scale >= 0 && scale <= kMaxScale)
    {
        a->flags = (a->flags & ~kScaleMask) | (uint32_t(scale) << 16);
        return kDecimalOk;
    }
    Wide magnitude = Wide::Of(*a);
    if (scale < 0)
    {
        // A negative scale has to be multiplied into the magnitude: 5 with k = 3 becomes 5000 at
        // scale 0. Any non-zero magnitude times 10^30 or more exceeds 96 bits, so that test comes
        // first and also keeps the narrowing of -scale in range. Zero skips the multiplication and
        // remains zero for any k.
        if (!magnitude.IsZero() && (scale < -kMaxScale - 1 || !magnitude.MultiplyByPowerOfTen(int32_t(-scale)) ||
                                    !magnitude.FitsIn96Bits()))
            return kDecimalOverflow;
        Store(a, magnitude, 0, IsNegative(*a));
        return kDecimalOk;
    }
    // More than 28 places: beyond 28 + 30 every digit is dropped and nothing rounds up.
    if (scale > 2 * kMaxScale + 2)
    {
        Store(a, Wide{}, kMaxScale, IsNegative(*a));
        return kDecimalOk;
    }
    return Fit(magnitude, int32_t(scale), IsNegative(*a), a);
}

void Decimal::FloorAndTruncate(DecimalValue* a, int32_t floorFlag)
{
    // A value without decimal places is already whole, and one with an invalid scale is left
    // untouched.
    if (ScaleOf(*a) == 0 || !ScaleIsValid(*a))
        return;
    Wide quotient, remainder;
    DivideWide(Wide::Of(*a), PowerOfTen(ScaleOf(*a)), quotient, remainder);
    // The quotient is cut towards zero, which is already the floor for non-negative values. A
    // negative value with a fraction needs one more: -1.5 becomes -2, while -2.0 stays -2.
    if (floorFlag != 0 && IsNegative(*a) && !remainder.IsZero())
        quotient.AddSmall(1);
    Store(a, quotient, 0, IsNegative(*a));
}

int32_t Decimal::ToUInt64(const DecimalValue* a, uint64_t* result)
{
    if (!ScaleIsValid(*a))
        return kDecimalOverflow;
    const Wide rounded = RoundedIntegerPart(*a);
    // The sign is judged after rounding: -0.4 rounds to zero and converts to 0, but -0.5 rounds to
    // 1 and overflows.
    if (!rounded.FitsIn64Bits() || (IsNegative(*a) && !rounded.IsZero()))
        return kDecimalOverflow;
    *result = rounded.Low64();
    return kDecimalOk;
}

int32_t Decimal::ToInt64(const DecimalValue* a, int64_t* result)
{
    if (!ScaleIsValid(*a))
        return kDecimalOverflow;
    const Wide rounded = RoundedIntegerPart(*a);
    // The negative range reaches one further than the positive one, so a magnitude of exactly 2^63
    // is accepted only with a minus sign. Negating it as an unsigned number avoids signed
    // overflow.
    const uint64_t limit = uint64_t(1) << 63;
    if (!rounded.FitsIn64Bits())
        return kDecimalOverflow;
    const uint64_t magnitude = rounded.Low64();
    if (IsNegative(*a) ? magnitude > limit : magnitude >= limit)
        return kDecimalOverflow;
    *result = IsNegative(*a) ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return kDecimalOk;
}

double Decimal::ToDouble(const DecimalValue* a)
{
    // Zero would produce no digits below and so no number to parse. A negative zero also returns
    // plain 0.0.
    if (IsZero(*a))
        return 0.0;
    // The digits with a decimal exponent, read by the correctly rounding C-locale parser.
    Wide magnitude = Wide::Of(*a);
    // A 96-bit magnitude has at most 29 digits. Division by ten yields the lowest digit first, so
    // they are collected here and then copied out in reverse.
    char digits[40];
    int count = 0;
    while (!magnitude.IsZero())
        digits[count++] = static_cast<char>('0' + magnitude.DivideSmall(10));
    char text[64];
    int length = 0;
    if (IsNegative(*a))
        text[length++] = '-';
    while (count > 0)
        text[length++] = digits[--count];
    // The scale becomes a negative exponent, so -1.25 is passed on as "-125e-2".
    std::snprintf(text + length, sizeof text - size_t(length), "e-%d", ScaleOf(*a));
    double value = 0.0;
    ParseDoubleInCLocale(text, &value);
    return value;
}

// Builds a value from digits with the decimal point after the first position digits: "12345" with
// position 2 is 12.345, and a negative position adds zeros after the point. The result is cleared
// up front and replaced only on success, so a failure leaves zero.
int32_t Decimal::FromDigits(DecimalValue* result, const char16_t* digits, int32_t count, int32_t position,
                            int32_t sign)
{
    *result = DecimalValue{result->flags & ~(kScaleMask | kSignBit), 0, 0, 0};
    int32_t firstNonZero = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        if (digits[i] < u'0' || digits[i] > u'9')
            return kDecimalOverflow;
        if (firstNonZero < 0 && digits[i] != u'0')
            firstNonZero = i;
    }
    // The largest 96-bit magnitude has 29 digits. Leading zeros are not counted towards them,
    // since they add nothing to the magnitude.
    constexpr int32_t kMaxDigits = 29;
    const int32_t kept = (firstNonZero >= 0 && count - firstNonZero > kMaxDigits) ? firstNonZero + kMaxDigits : count;
    if (position > kept + 1)
        return kDecimalOverflow;
    Wide magnitude;
    for (int32_t i = 0; i < kept; ++i)
    {
        magnitude.MultiplySmall(10);
        magnitude.AddSmall(uint32_t(digits[i] - u'0'));
    }
    if (kept < count)
    {
        // Dropped digits round half to even.
        const int32_t next = digits[kept] - u'0';
        bool laterNonZero = false;
        for (int32_t i = kept + 1; i < count; ++i)
            laterNonZero = laterNonZero || digits[i] != u'0';
        // The parity settles an exact tie: a 4 followed by a lone 5 stays 4, and a 3 followed by a
        // lone 5 becomes 4.
        const bool lastKeptOdd = ((digits[kept - 1] - u'0') & 1) != 0;
        if (next > 5 || (next == 5 && (laterNonZero || lastKeptOdd)))
            magnitude.AddSmall(1);
    }
    // The cleared result stands, so zero digits give a zero with scale 0 and no sign, whatever
    // position and sign were passed.
    if (magnitude.IsZero())
        return kDecimalOk;
    int32_t scale = kept - position;
    if (scale < 0)
    {
        // For example, "5" with position 2 has scale -1 and becomes 50 at scale 0.
        magnitude.MultiplySmall(10); // position is at most kept + 1
        scale = 0;
    }
    // Copied from the cleared result so that the flag bits outside the scale and sign carry over
    // into what Fit stores.
    DecimalValue fitted = *result;
    const int32_t status = Fit(magnitude, scale, sign != 0, &fitted);
    if (status == kDecimalOk)
        *result = fitted;
    return status;
}

int32_t Decimal::StringToDecimal(DecimalValue* result, TavrecString* digits, uint32_t position, int32_t sign)
{
    if (digits == nullptr)
    {
        *result = DecimalValue{result->flags & ~(kScaleMask | kSignBit), 0, 0, 0};
        return kDecimalOverflow;
    }
    // The unsigned position is reinterpreted as signed, so 0xFFFFFFFF means -1, and "5" then reads
    // as 0.05.
    return FromDigits(result, digits->chars, digits->length, static_cast<int32_t>(position), sign);
}

int32_t Decimal::DecimalToString(DecimalValue*, int32_t, int32_t, void*, int32_t, int32_t*, int32_t*)
{
    return 0;
}

// This file's class-library calls.
static const ImplementedCalls s_DecimalCalls{
    {"System.Decimal::decimal2double(System.Decimal&)", Call(&Decimal::ToDouble)},
    {"System.Decimal::decimal2Int64(System.Decimal&,System.Int64&)", Call(&Decimal::ToInt64)},
    {"System.Decimal::decimal2string(System.Decimal&,System.Int32,System.Int32,System.Char[],System.Int32,System.Int32&,System.Int32&)", Call(&Decimal::DecimalToString)},
    {"System.Decimal::decimal2UInt64(System.Decimal&,System.UInt64&)", Call(&Decimal::ToUInt64)},
    {"System.Decimal::decimalCompare(System.Decimal&,System.Decimal&)", Call(&Decimal::Compare)},
    {"System.Decimal::decimalDiv(System.Decimal&,System.Decimal&,System.Decimal&)", Call(&Decimal::Divide)},
    {"System.Decimal::decimalFloorAndTrunc(System.Decimal&,System.Int32)", Call(&Decimal::FloorAndTruncate)},
    {"System.Decimal::decimalIncr(System.Decimal&,System.Decimal&)", Call(&Decimal::Increment)},
    {"System.Decimal::decimalIntDiv(System.Decimal&,System.Decimal&,System.Decimal&)", Call(&Decimal::IntegerDivide)},
    {"System.Decimal::decimalMult(System.Decimal&,System.Decimal&)", Call(&Decimal::Multiply)},
    {"System.Decimal::decimalSetExponent(System.Decimal&,System.Int32)", Call(&Decimal::SetExponent)},
    {"System.Decimal::string2decimal(System.Decimal&,System.String,System.UInt32,System.Int32)", Call(&Decimal::StringToDecimal)},
};
}
