#include "libtavrec/icalls/MathCalls.h"

#include "libtavrec/icalls/ImplementedCalls.h"

#include <cmath>

namespace tavrec::icalls
{
double MathCalls::Acos(double x) { return std::acos(x); }
double MathCalls::Asin(double x) { return std::asin(x); }
double MathCalls::Atan(double x) { return std::atan(x); }
double MathCalls::Atan2(double y, double x) { return std::atan2(y, x); }
double MathCalls::Cos(double x) { return std::cos(x); }
double MathCalls::Cosh(double x) { return std::cosh(x); }
double MathCalls::Exp(double x) { return std::exp(x); }
double MathCalls::Floor(double x) { return std::floor(x); }
double MathCalls::Log10(double x) { return std::log10(x); }
double MathCalls::Sin(double x) { return std::sin(x); }
double MathCalls::Sinh(double x) { return std::sinh(x); }
double MathCalls::Sqrt(double x) { return std::sqrt(x); }
double MathCalls::Tan(double x) { return std::tan(x); }
double MathCalls::Tanh(double x) { return std::tanh(x); }

double MathCalls::Log(double x)
{
    if (x == 0.0)
        return -HUGE_VAL;
    if (x < 0.0)
        return std::nan("");
    return std::log(x);
}

double MathCalls::Pow(double x, double y)
{
    const double result = std::pow(x, y);
    return result == 0.0 ? 0.0 : result;
}

double MathCalls::Round(double x)
{
    const double below = std::floor(x);
    const double fraction = x - below;
    const bool belowIsOdd = (below * 0.5 - std::floor(below * 0.5)) * 2 != 0;
    if (fraction > 0.5 || (fraction == 0.5 && belowIsOdd))
        return below + 1;
    return below;
}

double MathCalls::Round2(double x, int32_t digits, bool awayFromZero)
{
    if (std::isinf(x))
        return x;
    if (digits == 0 && !awayFromZero)
        return Round(x);
    const double power = std::pow(10.0, digits);
    const double scaled = x * power;
    // A value too large to scale has no places to round.
    if (!std::isfinite(scaled))
        return x;
    double rounded;
    if (awayFromZero)
        rounded = x >= 0 ? std::floor(scaled + 0.5) : std::ceil(scaled - 0.5);
    else
        rounded = Round(scaled);
    return rounded / power;
}

// This file's class-library calls.
static const ImplementedCalls s_MathCalls{
    {"System.Math::Acos(System.Double)", Call(&MathCalls::Acos)},
    {"System.Math::Asin(System.Double)", Call(&MathCalls::Asin)},
    {"System.Math::Atan(System.Double)", Call(&MathCalls::Atan)},
    {"System.Math::Cos(System.Double)", Call(&MathCalls::Cos)},
    {"System.Math::Cosh(System.Double)", Call(&MathCalls::Cosh)},
    {"System.Math::Exp(System.Double)", Call(&MathCalls::Exp)},
    {"System.Math::Floor(System.Double)", Call(&MathCalls::Floor)},
    {"System.Math::Log(System.Double)", Call(&MathCalls::Log)},
    {"System.Math::Log10(System.Double)", Call(&MathCalls::Log10)},
    {"System.Math::Round(System.Double)", Call(&MathCalls::Round)},
    {"System.Math::Sin(System.Double)", Call(&MathCalls::Sin)},
    {"System.Math::Sinh(System.Double)", Call(&MathCalls::Sinh)},
    {"System.Math::Sqrt(System.Double)", Call(&MathCalls::Sqrt)},
    {"System.Math::Tan(System.Double)", Call(&MathCalls::Tan)},
    {"System.Math::Tanh(System.Double)", Call(&MathCalls::Tanh)},
    {"System.Math::Atan2(System.Double,System.Double)", Call(&MathCalls::Atan2)},
    {"System.Math::Pow(System.Double,System.Double)", Call(&MathCalls::Pow)},
    {"System.Math::Round2(System.Double,System.Int32,System.Boolean)", Call(&MathCalls::Round2)},
};
}
