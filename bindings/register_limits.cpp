/*
 * Exposes the limit routines to Python, turning direction text into a Limits direction before each
 * call into the core. Direction is registered as an enum, and its values are also exported at
 * module level. LimitResult is exposed as read-only fields plus a repr. limit and limit_value
 * share the lenient direction parser, while limit_inf uses the infinity parser, so the words each
 * function accepts are decided by different parsers.
 */
#include "pybind11.hpp"

#include "constructed_only.hpp"

#include <string>
#include <string_view>

#include "limits/fixed.hpp"
#include "fixed_module_registration.hpp"
#include "text_form.hpp"

namespace orvane::bindings {

namespace {

// "\xe2\x89\xa0" is the not-equal sign.
constexpr const char* limit_doc =
    "\n"
    "        Compute the limit of f(x) as x approaches a given value.\n"
    "\n"
    "        Parameters\n"
    "        ----------\n"
    "        f : callable\n"
    "            The function.\n"
    "        x : float\n"
    "            The point to approach.\n"
    "        direction : str, optional\n"
    "            Direction of approach: 'both', 'left'/'-', 'right'/'+' (default: 'both').\n"
    "        tol : float, optional\n"
    "            Tolerance for convergence detection (default: 1e-10).\n"
    "\n"
    "        Returns\n"
    "        -------\n"
    "        LimitResult\n"
    "            Object containing the limit value and metadata.\n"
    "\n"
    "        Examples\n"
    "        --------\n"
    "        >>> import orvane\n"
    "        >>> f = lambda x: (x**2 - 1) / (x - 1)  # = x + 1 for x \xe2\x89\xa0 1\n"
    "        >>> result = orvane.limit(f, 1.0)\n"
    "        >>> result.value  # Limit is 2\n"
    "        2.0\n"
    "    ";

// "\xe2\x88\x9e" is the infinity sign.
constexpr const char* limit_inf_doc =
    "\n"
    "        Compute the limit of f(x) as x approaches infinity.\n"
    "\n"
    "        Parameters\n"
    "        ----------\n"
    "        f : callable\n"
    "            The function.\n"
    "        direction : str, optional\n"
    "            'positive'/'+' for +\xe2\x88\x9e, 'negative'/'-' for -\xe2\x88\x9e (default: 'positive').\n"
    "        tol : float, optional\n"
    "            Tolerance for convergence (default: 1e-8).\n"
    "\n"
    "        Returns\n"
    "        -------\n"
    "        LimitResult\n"
    "            Object containing the limit value and metadata.\n"
    "\n"
    "        Examples\n"
    "        --------\n"
    "        >>> import orvane\n"
    "        >>> f = lambda x: 1/x\n"
    "        >>> result = orvane.limit_inf(f)\n"
    "        >>> result.value  # Limit is 0\n"
    "        0.0\n"
    "    ";

// Booleans are written as True and False the way Python prints them, and both doubles go through
// format_general. The result reads as LimitResult(value=..., exists=True, is_finite=...,
// confidence=...).
std::string limit_result_repr(const Limits::LimitResult& r) {
    return "LimitResult(value=" + format_general(r.value) +
           ", exists=" + (r.exists ? "True" : "False") +
           ", is_finite=" + (r.is_finite ? "True" : "False") +
           ", confidence=" + format_general(r.confidence) + ")";
}

// The direction arrives as text rather than as the Direction enum, and it is mapped to
// Limits::Direction before the core runs.
Limits::LimitResult limit(const RealFunction& f, double x, std::string_view direction,
                          double tol) {
    // parse_lenient_direction is evaluated as an argument, so whatever it does with an unknown
    // word happens before Limits::limit calls f.
    return Limits::limit(f, x, Limits::parse_lenient_direction(direction), tol);
}

Limits::LimitResult limit_inf(const RealFunction& f, std::string_view direction, double tol) {
    // The direction here chooses a sign of infinity rather than a side of a point, so it uses
    // parse_infinity_direction instead of the lenient parser.
    return Limits::limit_inf(f, Limits::parse_infinity_direction(direction), tol);
}

// Parses the direction the same way as limit, but hands back only the double instead of a
// LimitResult.
double limit_value(const RealFunction& f, double x, std::string_view direction, double tol) {
    return Limits::limit_value(f, x, Limits::parse_lenient_direction(direction), tol);
}

}  // namespace

void register_limits(py::module_& m) {
    using Limits::Direction;
    using Limits::LimitResult;
    // export_values also puts Both, Left and Right directly on the module, next to Direction
    // itself.
    py::enum_<Direction>(m, "Direction", "Direction of limit approach")
        .value("Both", Direction::Both, "Two-sided limit")
        .value("Left", Direction::Left, "Left-hand limit (x -> a-)")
        .value("Right", Direction::Right, "Right-hand limit (x -> a+)")
        .export_values();

    // No constructor: results come only from the limit functions.
    py::class_<LimitResult>(m, "LimitResult", "Result of a limit computation")
        .def_readonly("value", &LimitResult::value, "The computed limit value")
        .def_readonly("exists", &LimitResult::exists, "Whether the limit exists")
        .def_readonly("is_finite", &LimitResult::is_finite, "Whether the limit is finite")
        .def_readonly("confidence", &LimitResult::confidence, "Confidence estimate (0-1)")
        .def("__repr__", &limit_result_repr);

    // The defaults must match limit_doc: 'both' and 1e-10. limit_inf's defaults, 'positive' and
    // 1e-8, must match limit_inf_doc.
    m.def("limit", &limit, py::arg("f"), py::arg("x"), py::arg("direction") = "both",
          py::arg("tol") = 1e-10, limit_doc);
    m.def("limit_inf", &limit_inf, py::arg("f"), py::arg("direction") = "positive",
          py::arg("tol") = 1e-08, limit_inf_doc);
    m.def("limit_value", &limit_value, py::arg("f"), py::arg("x"), py::arg("direction") = "both",
          py::arg("tol") = 1e-10,
          "Compute limit and return just the value (raises exception if limit doesn't exist).");
}

}  // namespace orvane::bindings
