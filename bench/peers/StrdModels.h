#pragma once
// The 26 NIST StRD models of tests/data/strd written by hand in C++, as a
// C++ developer would for a compiled peer: the value templated on the scalar
// (double, or ceres::Jet for automatic differentiation) and the analytic
// gradient (value returned, d/db_k in g[k]). b[0] is NIST's b1. Integer
// powers are products; pow only where the exponent is a coefficient.

#include <cmath>

namespace korvelan::peers {

using std::atan;
using std::cos;
using std::exp;
using std::log;
using std::pow;
using std::sin;
using std::sqrt;

inline constexpr double kPi = 3.14159265358979323846;

// b1*(1-exp(-b2*x)): Misra1a, BoxBOD
struct Misra1a {
  static constexpr int kParameters = 2;
  template <typename T>
  static T Value(const T* b, double x) {
    return b[0] * (1.0 - exp(-b[1] * x));
  }
  static double Gradient(const double* b, double x, double* g) {
    const double e = exp(-b[1] * x);
    g[0] = 1 - e;
    g[1] = b[0] * x * e;
    return b[0] * g[0];
  }
};

// exp(-b1*x)/(b2+b3*x): Chwirut1, Chwirut2
struct Chwirut {
  static constexpr int kParameters = 3;
  template <typename T>
  static T Value(const T* b, double x) {
    return exp(-b[0] * x) / (b[1] + b[2] * x);
  }
  static double Gradient(const double* b, double x, double* g) {
    const double d = b[1] + b[2] * x, f = exp(-b[0] * x) / d;
    g[0] = -x * f;
    g[1] = -f / d;
    g[2] = -x * f / d;
    return f;
  }
};

// b1*exp(-b2*x)+b3*exp(-b4*x)+b5*exp(-b6*x): Lanczos1-3
struct Lanczos {
  static constexpr int kParameters = 6;
  template <typename T>
  static T Value(const T* b, double x) {
    return b[0] * exp(-b[1] * x) + b[2] * exp(-b[3] * x) + b[4] * exp(-b[5] * x);
  }
  static double Gradient(const double* b, double x, double* g) {
    double f = 0;
    for (int k = 0; k < 6; k += 2) {
      const double e = exp(-b[k + 1] * x);
      g[k] = e;
      g[k + 1] = -b[k] * x * e;
      f += b[k] * e;
    }
    return f;
  }
};

// b1*exp(-b2*x)+b3*exp(-(x-b4)^2/b5^2)+b6*exp(-(x-b7)^2/b8^2): Gauss1-3
struct Gauss {
  static constexpr int kParameters = 8;
  template <typename T>
  static T Value(const T* b, double x) {
    const T u = x - b[3], v = x - b[6];
    return b[0] * exp(-b[1] * x) + b[2] * exp(-u * u / (b[4] * b[4])) +
           b[5] * exp(-v * v / (b[7] * b[7]));
  }
  static double Gradient(const double* b, double x, double* g) {
    const double e = exp(-b[1] * x);
    g[0] = e;
    g[1] = -b[0] * x * e;
    double f = b[0] * e;
    for (int k = 2; k < 8; k += 3) {
      const double a = b[k], u = x - b[k + 1], s = b[k + 2], peak = exp(-u * u / (s * s));
      g[k] = peak;
      g[k + 1] = a * peak * 2 * u / (s * s);
      g[k + 2] = a * peak * 2 * u * u / (s * s * s);
      f += a * peak;
    }
    return f;
  }
};

// b1*x^b2
struct DanWood {
  static constexpr int kParameters = 2;
  template <typename T>
  static T Value(const T* b, double x) {
    return b[0] * pow(x, b[1]);
  }
  static double Gradient(const double* b, double x, double* g) {
    g[0] = pow(x, b[1]);
    g[1] = b[0] * g[0] * log(x);
    return b[0] * g[0];
  }
};

// b1*(1-(1+b2*x/2)^-2)
struct Misra1b {
  static constexpr int kParameters = 2;
  template <typename T>
  static T Value(const T* b, double x) {
    const T u = 1.0 + b[1] * x / 2.0;
    return b[0] * (1.0 - 1.0 / (u * u));
  }
  static double Gradient(const double* b, double x, double* g) {
    const double u = 1 + b[1] * x / 2;
    g[0] = 1 - 1 / (u * u);
    g[1] = b[0] * x / (u * u * u);
    return b[0] * g[0];
  }
};

// (b1+b2*x+b3*x^2)/(1+b4*x+b5*x^2)
struct Kirby2 {
  static constexpr int kParameters = 5;
  template <typename T>
  static T Value(const T* b, double x) {
    return (b[0] + b[1] * x + b[2] * (x * x)) / (1.0 + b[3] * x + b[4] * (x * x));
  }
  static double Gradient(const double* b, double x, double* g) {
    const double n = b[0] + b[1] * x + b[2] * x * x, d = 1 + b[3] * x + b[4] * x * x, f = n / d;
    g[0] = 1 / d;
    g[1] = x / d;
    g[2] = x * x / d;
    g[3] = -x * f / d;
    g[4] = -x * x * f / d;
    return f;
  }
};

// (b1+b2*x+b3*x^2+b4*x^3)/(1+b5*x+b6*x^2+b7*x^3): Hahn1, Thurber
struct Rational33 {
  static constexpr int kParameters = 7;
  template <typename T>
  static T Value(const T* b, double x) {
    const double x2 = x * x, x3 = x2 * x;
    return (b[0] + b[1] * x + b[2] * x2 + b[3] * x3) / (1.0 + b[4] * x + b[5] * x2 + b[6] * x3);
  }
  static double Gradient(const double* b, double x, double* g) {
    const double x2 = x * x, x3 = x2 * x;
    const double n = b[0] + b[1] * x + b[2] * x2 + b[3] * x3;
    const double d = 1 + b[4] * x + b[5] * x2 + b[6] * x3, f = n / d;
    g[0] = 1 / d;
    g[1] = x / d;
    g[2] = x2 / d;
    g[3] = x3 / d;
    g[4] = -x * f / d;
    g[5] = -x2 * f / d;
    g[6] = -x3 * f / d;
    return f;
  }
};

// b1+b2*exp(-x*b4)+b3*exp(-x*b5)
struct MGH17 {
  static constexpr int kParameters = 5;
  template <typename T>
  static T Value(const T* b, double x) {
    return b[0] + b[1] * exp(-x * b[3]) + b[2] * exp(-x * b[4]);
  }
  static double Gradient(const double* b, double x, double* g) {
    const double e4 = exp(-x * b[3]), e5 = exp(-x * b[4]);
    g[0] = 1;
    g[1] = e4;
    g[2] = e5;
    g[3] = -x * b[1] * e4;
    g[4] = -x * b[2] * e5;
    return b[0] + b[1] * e4 + b[2] * e5;
  }
};

// b1*(1-(1+2*b2*x)^-1/2)
struct Misra1c {
  static constexpr int kParameters = 2;
  template <typename T>
  static T Value(const T* b, double x) {
    return b[0] * (1.0 - 1.0 / sqrt(1.0 + 2.0 * b[1] * x));
  }
  static double Gradient(const double* b, double x, double* g) {
    const double u = 1 + 2 * b[1] * x, root = sqrt(u);
    g[0] = 1 - 1 / root;
    g[1] = b[0] * x / (u * root);
    return b[0] * g[0];
  }
};

// b1*b2*x/(1+b2*x)
struct Misra1d {
  static constexpr int kParameters = 2;
  template <typename T>
  static T Value(const T* b, double x) {
    return b[0] * b[1] * x / (1.0 + b[1] * x);
  }
  static double Gradient(const double* b, double x, double* g) {
    const double d = 1 + b[1] * x;
    g[0] = b[1] * x / d;
    g[1] = b[0] * x / (d * d);
    return b[0] * g[0];
  }
};

// b1-b2*x-atan(b3/(x-b4))/pi
struct Roszman1 {
  static constexpr int kParameters = 4;
  template <typename T>
  static T Value(const T* b, double x) {
    return b[0] - b[1] * x - atan(b[2] / (x - b[3])) / kPi;
  }
  static double Gradient(const double* b, double x, double* g) {
    const double u = x - b[3], t = b[2] / u, slope = 1 / ((1 + t * t) * kPi);
    g[0] = 1;
    g[1] = -x;
    g[2] = -slope / u;
    g[3] = -slope * b[2] / (u * u);
    return b[0] - b[1] * x - atan(t) / kPi;
  }
};

// b1 + b2*cos(2 pi x/12) + b3*sin(2 pi x/12) + b5*cos(2 pi x/b4) + b6*sin(2 pi x/b4)
//    + b8*cos(2 pi x/b7) + b9*sin(2 pi x/b7)
struct Enso {
  static constexpr int kParameters = 9;
  template <typename T>
  static T Value(const T* b, double x) {
    const double w = 2 * kPi * x;
    return b[0] + b[1] * cos(w / 12) + b[2] * sin(w / 12) + b[4] * cos(w / b[3]) +
           b[5] * sin(w / b[3]) + b[7] * cos(w / b[6]) + b[8] * sin(w / b[6]);
  }
  static double Gradient(const double* b, double x, double* g) {
    const double w = 2 * kPi * x;
    g[0] = 1;
    g[1] = cos(w / 12);
    g[2] = sin(w / 12);
    double f = b[0] + b[1] * g[1] + b[2] * g[2];
    for (int k = 3; k < 9; k += 3) {
      const double period = b[k], c = cos(w / period), s = sin(w / period);
      g[k + 1] = c;
      g[k + 2] = s;
      g[k] = (-b[k + 1] * s + b[k + 2] * c) * (-w / (period * period));
      f += b[k + 1] * c + b[k + 2] * s;
    }
    return f;
  }
};

// b1*(x^2+x*b2)/(x^2+x*b3+b4)
struct MGH09 {
  static constexpr int kParameters = 4;
  template <typename T>
  static T Value(const T* b, double x) {
    return b[0] * (x * x + x * b[1]) / (x * x + x * b[2] + b[3]);
  }
  static double Gradient(const double* b, double x, double* g) {
    const double n = x * x + x * b[1], d = x * x + x * b[2] + b[3], f = b[0] * n / d;
    g[0] = n / d;
    g[1] = b[0] * x / d;
    g[2] = -f * x / d;
    g[3] = -f / d;
    return f;
  }
};

// b1/(1+exp(b2-b3*x))
struct Rat42 {
  static constexpr int kParameters = 3;
  template <typename T>
  static T Value(const T* b, double x) {
    return b[0] / (1.0 + exp(b[1] - b[2] * x));
  }
  static double Gradient(const double* b, double x, double* g) {
    const double e = exp(b[1] - b[2] * x), d = 1 + e;
    g[0] = 1 / d;
    g[1] = -b[0] * e / (d * d);
    g[2] = b[0] * x * e / (d * d);
    return b[0] / d;
  }
};

// b1*exp(b2/(x+b3))
struct MGH10 {
  static constexpr int kParameters = 3;
  template <typename T>
  static T Value(const T* b, double x) {
    return b[0] * exp(b[1] / (x + b[2]));
  }
  static double Gradient(const double* b, double x, double* g) {
    const double u = x + b[2], e = exp(b[1] / u);
    g[0] = e;
    g[1] = b[0] * e / u;
    g[2] = -b[0] * e * b[1] / (u * u);
    return b[0] * e;
  }
};

// (b1/b2)*exp(-((x-b3)/b2)^2/2)
struct Eckerle4 {
  static constexpr int kParameters = 3;
  template <typename T>
  static T Value(const T* b, double x) {
    const T z = (x - b[2]) / b[1];
    return b[0] / b[1] * exp(-0.5 * z * z);
  }
  static double Gradient(const double* b, double x, double* g) {
    const double z = (x - b[2]) / b[1], e = exp(-0.5 * z * z), f = b[0] / b[1] * e;
    g[0] = e / b[1];
    g[1] = f * (z * z - 1) / b[1];
    g[2] = f * z / b[1];
    return f;
  }
};

// b1/(1+exp(b2-b3*x))^(1/b4)
struct Rat43 {
  static constexpr int kParameters = 4;
  template <typename T>
  static T Value(const T* b, double x) {
    return b[0] / pow(1.0 + exp(b[1] - b[2] * x), 1.0 / b[3]);
  }
  static double Gradient(const double* b, double x, double* g) {
    const double e = exp(b[1] - b[2] * x), d = 1 + e, f = b[0] / pow(d, 1 / b[3]);
    g[0] = f / b[0];
    g[1] = -f * e / (b[3] * d);
    g[2] = f * e * x / (b[3] * d);
    g[3] = f * log(d) / (b[3] * b[3]);
    return f;
  }
};

// b1*(b2+x)^(-1/b3)
struct Bennett5 {
  static constexpr int kParameters = 3;
  template <typename T>
  static T Value(const T* b, double x) {
    return b[0] * pow(b[1] + x, -1.0 / b[2]);
  }
  static double Gradient(const double* b, double x, double* g) {
    const double u = b[1] + x, power = pow(u, -1 / b[2]), f = b[0] * power;
    g[0] = power;
    g[1] = -f / (b[2] * u);
    g[2] = f * log(u) / (b[2] * b[2]);
    return f;
  }
};

// Calls visit.template operator()<Model>(name) for each of the 26 problems
// (their names as tests/data/strd spells them).
template <typename Visit>
void VisitStrdModels(Visit&& visit) {
  visit.template operator()<Misra1a>("Misra1a");
  visit.template operator()<Chwirut>("Chwirut2");
  visit.template operator()<Chwirut>("Chwirut1");
  visit.template operator()<Lanczos>("Lanczos3");
  visit.template operator()<Gauss>("Gauss1");
  visit.template operator()<Gauss>("Gauss2");
  visit.template operator()<DanWood>("DanWood");
  visit.template operator()<Misra1b>("Misra1b");
  visit.template operator()<Kirby2>("Kirby2");
  visit.template operator()<Rational33>("Hahn1");
  visit.template operator()<MGH17>("MGH17");
  visit.template operator()<Lanczos>("Lanczos1");
  visit.template operator()<Lanczos>("Lanczos2");
  visit.template operator()<Gauss>("Gauss3");
  visit.template operator()<Misra1c>("Misra1c");
  visit.template operator()<Misra1d>("Misra1d");
  visit.template operator()<Roszman1>("Roszman1");
  visit.template operator()<Enso>("ENSO");
  visit.template operator()<MGH09>("MGH09");
  visit.template operator()<Rational33>("Thurber");
  visit.template operator()<Misra1a>("BoxBOD");
  visit.template operator()<Rat42>("Rat42");
  visit.template operator()<MGH10>("MGH10");
  visit.template operator()<Eckerle4>("Eckerle4");
  visit.template operator()<Rat43>("Rat43");
  visit.template operator()<Bennett5>("Bennett5");
}

}  // namespace korvelan::peers
