/*
 * Registers the fixed-rule integration routines on a Python module, with defaults and docstrings.
 * integrate takes a method name as text and hands it to Integration::integrate, which chooses the
 * rule. The remaining entries bind single rules or adaptive schemes directly. One docstring is
 * built from concatenated literals with escaped bytes and the other is a raw string, so both keep
 * their exact text and indentation as Python's __doc__.
 */
#include "pybind11.hpp"

#include "integration/fixed.hpp"
#include "fixed_module_registration.hpp"

namespace orvane::bindings {

namespace {

// Note the blank at the end of the 'simpson38', line: it is part of the text.
constexpr const char* integrate_doc =
    "\n"
    "        Integrate f(x) from a to b using the specified method.\n"
    "\n"
    "        Parameters\n"
    "        ----------\n"
    "        f : callable\n"
    "            The function to integrate.\n"
    "        a : float\n"
    "            Lower bound of integration.\n"
    "        b : float\n"
    "            Upper bound of integration.\n"
    "        method : str, optional\n"
    "            Integration method: 'simpson', 'trapezoidal', 'simpson38', \n"
    "            'gauss', 'romberg' (default: 'simpson').\n"
    "        n : int, optional\n"
    "            Number of intervals or iterations (default: 1000).\n"
    "\n"
    "        Returns\n"
    "        -------\n"
    "        float\n"
    "            Approximation of the definite integral.\n"
    "\n"
    "        Examples\n"
    "        --------\n"
    "        >>> import orvane\n"
    "        >>> f = lambda x: x**2\n"
    "        >>> orvane.integrate(f, 0.0, 1.0)  # \xe2\x88\xab" "x\xc2\xb2 dx from 0 to 1 = 1/3\n"
    "        0.3333333333333333\n"
    "    ";

// Being a raw string, its leading newline and every line's indentation become part of
// quad.__doc__.
constexpr const char* quad_doc = R"(
        Adaptive quadrature integration with automatic error control.

        Uses recursive Simpson's rule with adaptive step size selection.

        Parameters
        ----------
        f : callable
            The function to integrate.
        a : float
            Lower bound of integration.
        b : float
            Upper bound of integration.
        tol : float, optional
            Error tolerance (default: 1e-8).
        max_depth : int, optional
            Maximum recursion depth (default: 50).

        Returns
        -------
        float
            Approximation of the definite integral.
    )";

}  // namespace

void register_integration(py::module_& m) {
    using namespace Integration;
    // The method string is not checked here, so any unknown name reaches Integration::integrate as
    // given. The defaults, 'simpson' and 1000, must stay in step with integrate_doc.
    m.def("integrate", &integrate, py::arg("f"), py::arg("a"), py::arg("b"),
          py::arg("method") = "simpson", py::arg("n") = 1000, integrate_doc);
    // These defaults, 1e-8 and 50, are also written into quad_doc, so a change here needs a
    // matching change there.
    m.def("quad", &quad, py::arg("f"), py::arg("a"), py::arg("b"), py::arg("tol") = 1e-08,
          py::arg("max_depth") = 50, quad_doc);
    m.def("trapezoidal", &trapezoidal, py::arg("f"), py::arg("a"), py::arg("b"),
          py::arg("n") = 1000, "Integrate using the trapezoidal rule.");
    m.def("simpson", &simpson, py::arg("f"), py::arg("a"), py::arg("b"), py::arg("n") = 1000,
          "Integrate using Simpson's rule.");
    // romberg's keywords are max_iter and tol rather than n, so calling it with n= gives a
    // TypeError from pybind11's argument matching.
    m.def("romberg", &romberg, py::arg("f"), py::arg("a"), py::arg("b"), py::arg("max_iter") = 20,
          py::arg("tol") = 1e-10, "Integrate using Romberg's method (Richardson extrapolation).");
    // gauss_legendre defaults to n = 100, a tenth of the 1000 used by the trapezoidal and Simpson
    // entries.
    m.def("gauss_legendre", &gauss_legendre, py::arg("f"), py::arg("a"), py::arg("b"),
          py::arg("n") = 100, "Integrate using Gauss-Legendre quadrature.");
}

}  // namespace orvane::bindings
