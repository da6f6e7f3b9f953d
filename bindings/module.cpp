/*
 * Builds the extension module _orvane_core. The ORVANE_MODULE entry refuses sub-interpreters,
 * guards pybind11's object base and registers the translators. Its body then sets the docstring
 * and version and calls each subsystem's registration function in turn, so the entries appear in
 * the module in that order.
 */
#include "pybind11.hpp"

#include "fixed_module_registration.hpp"
#include "interpreter_internals.hpp"

namespace {

// A raw string keeps its leading newline and every line's indentation, so the module's docstring
// holds them exactly as written here.
constexpr const char* module_doc = R"(
        orvane - High-performance numerical analysis for Python
        ========================================================

        A comprehensive numerical analysis library with a native backend, providing:
        - Numerical differentiation (central differences, Richardson extrapolation)
        - Numerical integration (trapezoidal, Simpson's, adaptive quadrature)
        - Limit computation (one-sided, two-sided, limits at infinity)
        - Taylor series expansion and evaluation

        Example usage:
            import orvane
            
            # Define a function
            f = lambda x: x**2
            
            # Compute derivative at x=2
            df = orvane.derivative(f, 2.0)  # Returns 4.0
            
            # Integrate from 0 to 1
            integral = orvane.integrate(f, 0.0, 1.0)  # Returns ~0.333
    )";

}  // namespace

// The interpreter-version test, the internals set-up, the exception
// translators and the mapping of a failed body to ImportError all come with
// the module definition macro.
ORVANE_MODULE(_orvane_core, m) {
    m.doc() = module_doc;
    m.attr("__version__") = ORVANE_VERSION;
    orvane::bindings::register_differentiation(m);
    orvane::bindings::register_integration(m);
    orvane::bindings::register_limits(m);
    orvane::bindings::register_series(m);
}
