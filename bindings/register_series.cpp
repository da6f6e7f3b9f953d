/*
 * Exposes the fixed-step series routines and the PowerSeries class to Python. taylor, maclaurin,
 * taylor_eval, taylor_error and taylor_series take a RealFunction converted from a callable, plus
 * a step h that defaults to 1e-3. taylor_eval_with_coeffs and radius_of_convergence work from a
 * coefficient list alone and never call a function. PowerSeries can also be built directly from
 * coefficients and a centre, is callable through evaluate, and shows both values as read-only
 * properties. taylor_series is registered after the class, so its generated signature names
 * PowerSeries.
 */
#include "pybind11.hpp"

#include "constructed_only.hpp"

#include <string>
#include <utility>
#include <vector>

#include "fixed_module_registration.hpp"
#include "series/fixed.hpp"
#include "text_form.hpp"

namespace orvane::bindings {

namespace {

// \xc2\xb2 is the superscript two, spelt out so the source stays ASCII.
constexpr const char* taylor_doc =
    "\n"
    "        Compute Taylor series coefficients around point a.\n"
    "\n"
    "        Returns coefficients c_0, c_1, ..., c_{n-1} where:\n"
    "        f(x) \xe2\x89\x88 c_0 + c_1*(x-a) + c_2*(x-a)\xc2\xb2 + ... + c_{n-1}*(x-a)^{n-1}\n"
    "\n"
    "        Parameters\n"
    "        ----------\n"
    "        f : callable\n"
    "            The function to expand.\n"
    "        a : float\n"
    "            Center point of the expansion.\n"
    "        n : int, optional\n"
    "            Number of terms (default: 10).\n"
    "        h : float, optional\n"
    "            Step size for derivative computation (default: 1e-3).\n"
    "\n"
    "        Returns\n"
    "        -------\n"
    "        list of float\n"
    "            Taylor coefficients [c_0, c_1, ..., c_{n-1}].\n"
    "\n"
    "        Examples\n"
    "        --------\n"
    "        >>> import orvane\n"
    "        >>> import math\n"
    "        >>> f = math.exp  # e^x\n"
    "        >>> coeffs = orvane.taylor(f, 0.0, 5)  # Maclaurin series\n"
    "        >>> coeffs  # Should be [1, 1, 0.5, 0.166..., 0.041...]\n"
    "    ";

// Being a raw string, its leading newline and indentation become part of taylor_eval.__doc__.
constexpr const char* taylor_eval_doc = R"(
        Evaluate Taylor polynomial approximation at point x.

        Parameters
        ----------
        f : callable
            The function to approximate.
        a : float
            Center point of the Taylor expansion.
        x : float
            Point at which to evaluate the approximation.
        n : int, optional
            Number of terms (default: 10).
        h : float, optional
            Step size for derivative computation (default: 1e-3).

        Returns
        -------
        float
            Taylor polynomial approximation of f(x).

        Examples
        --------
        >>> import orvane
        >>> import math
        >>> f = math.sin
        >>> approx = orvane.taylor_eval(f, 0.0, 0.5, n=5)
        >>> actual = math.sin(0.5)
        >>> abs(approx - actual) < 0.001
        True
    )";

constexpr const char* taylor_series_doc = R"(
        Create a PowerSeries object representing the Taylor expansion of f around a.

        The returned object is callable and can be used to evaluate the series.

        Parameters
        ----------
        f : callable
            The function to expand.
        a : float
            Center point.
        n : int, optional
            Number of terms (default: 10).
        h : float, optional
            Step size for derivatives (default: 1e-3).

        Returns
        -------
        PowerSeries
            A callable power series object.

        Examples
        --------
        >>> import orvane
        >>> import math
        >>> series = orvane.taylor_series(math.sin, 0.0, n=10)
        >>> series(0.5)  # Evaluate at x=0.5
    )";

// terms is the number of coefficients, so a series with 10 coefficients prints terms=10. The
// centre goes through format_general.
std::string power_series_repr(const Series::PowerSeries& series) {
    return "PowerSeries(center=" + format_general(series.center()) +
           ", terms=" + std::to_string(series.coefficients().size()) + ")";
}

}  // namespace

void register_series(py::module_& m) {
    using Series::PowerSeries;
    // n counts terms, not the highest power, so the default n = 10 gives c_0 through c_9.
    m.def("taylor", &Series::taylor, py::arg("f"), py::arg("a"), py::arg("n") = 10,
          py::arg("h") = 0.001, taylor_doc);
    // maclaurin has no a parameter, so a keyword a= is rejected.
    m.def("maclaurin", &Series::maclaurin, py::arg("f"), py::arg("n") = 10, py::arg("h") = 0.001,
          "Compute Maclaurin series coefficients (Taylor series around x=0).");
    // The defaults n = 10 and h = 1e-3 match the taylor registration, and taylor_eval_doc states
    // them again, so a change needs both places updated.
    m.def("taylor_eval", &Series::taylor_eval, py::arg("f"), py::arg("a"), py::arg("x"),
          py::arg("n") = 10, py::arg("h") = 0.001, taylor_eval_doc);
    // Takes precomputed coefficients instead of f, so there is no step h; the list arrives as a
    // vector through the stl caster.
    m.def("taylor_eval_with_coeffs", &Series::taylor_eval_with_coeffs, py::arg("coefficients"),
          py::arg("a"), py::arg("x"), "Evaluate Taylor polynomial using pre-computed coefficients.");
    // Uses the same n and h defaults as taylor and taylor_eval, so for the same a the error refers
    // to the same number of terms.
    m.def("taylor_error", &Series::taylor_error, py::arg("f"), py::arg("a"), py::arg("x"),
          py::arg("n") = 10, py::arg("h") = 0.001,
          "Estimate the error in Taylor approximation using Lagrange remainder.");
    // Works only from the coefficient list, such as the one taylor returns, with no function or
    // step.
    m.def("radius_of_convergence", &Series::radius_of_convergence, py::arg("coefficients"),
          "Estimate the radius of convergence for a Taylor series from its coefficients.");

    // No py::arg on the constructor or the call: their parameters are
    // positional only, and a keyword is a TypeError.
    py::class_<PowerSeries>(m, "PowerSeries", "A power series representation")
        .def(py::init<std::vector<double>, double>())
        .def_property_readonly("coefficients", &PowerSeries::coefficients)
        .def_property_readonly("center", &PowerSeries::center)
        .def("__call__", &PowerSeries::evaluate)
        .def("__repr__", &power_series_repr);

    // The defaults must match taylor_series_doc: n = 10 and h = 1e-3.
    m.def("taylor_series", &Series::taylor_series, py::arg("f"), py::arg("a"), py::arg("n") = 10,
          py::arg("h") = 0.001, taylor_series_doc);
}

}  // namespace orvane::bindings
