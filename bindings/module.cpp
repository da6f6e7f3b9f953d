#include "pybind11.hpp"

#include <exception>
#include <string>

#include "errors.hpp"
#include "module_entry.hpp"
#include "registration.hpp"

namespace {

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

// pybind11 would hand what() to PyErr_SetString, which stops at a NUL and,
// for a method name passed as bytes that are not UTF-8, raises
// UnicodeDecodeError in place of the ValueError. The whole text is decoded
// here instead, bad bytes shown as \xNN escapes.
void translate_invalid_argument(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const orvane::InvalidArgument& e) {
        const std::string& text = e.text();
        const py::object message = py::reinterpret_steal<py::object>(PyUnicode_DecodeUTF8(
            text.data(), static_cast<Py_ssize_t>(text.size()), "backslashreplace"));
        if (message) {
            PyErr_SetObject(PyExc_ValueError, message.ptr());
        }
    }
}

}  // namespace

// The interpreter-version test, the internals set-up and the mapping of a
// failed body to ImportError all come with the module definition macro.
ORVANE_MODULE(_orvane_core, m) {
    m.doc() = module_doc;
    m.attr("__version__") = ORVANE_VERSION;
    py::register_local_exception_translator(translate_invalid_argument);
    orvane::bindings::register_differentiation(m);
    orvane::bindings::register_integration(m);
    orvane::bindings::register_limits(m);
    orvane::bindings::register_series(m);
}
