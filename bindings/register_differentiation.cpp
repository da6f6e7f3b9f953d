/*
 * Registers the fixed-step differentiation routines on a Python module. Each one takes a
 * RealFunction that the caster in pybind11.hpp builds from a Python callable or None. The
 * derivative entry dispatches on the order n to the first-order, second-order or nth-order routine
 * and passes its own h through unchanged. The other entries bind those routines directly, each
 * with its own default step.
 */
#include "pybind11.hpp"

#include "differentiation/fixed.hpp"
#include "fixed_module_registration.hpp"

namespace orvane::bindings {

namespace {

constexpr const char* derivative_doc = R"(
        Compute the nth derivative of f at point x.

        Parameters
        ----------
        f : callable
            The function to differentiate. Must accept a single float argument.
        x : float
            The point at which to evaluate the derivative.
        n : int, optional
            Order of the derivative (default: 1).
        h : float, optional
            Step size for finite differences (default: 1e-6).

        Returns
        -------
        float
            Approximation of f^(n)(x).

        Examples
        --------
        >>> import orvane
        >>> f = lambda x: x**3
        >>> orvane.derivative(f, 2.0)  # First derivative: 3x^2 = 12
        12.0
        >>> orvane.derivative(f, 2.0, n=2)  # Second derivative: 6x = 12
        12.0
    )";

// derivative keeps its own default step whatever the order.
double derivative(const RealFunction& f, double x, int n, double h) {
    // With the default h = 1e-6, n = 2 runs second_derivative at 1e-6 rather than the 1e-4 that
    // second_derivative's own registration defaults to.
    if (n == 2) {
        return Differentiation::second_derivative(f, x, h);
    }
    if (n == 1) {
        return Differentiation::first_derivative(f, x, h);
    }
    // Every n other than 1 and 2, including zero and negative orders, reaches nth_derivative
    // without any check here.
    return Differentiation::nth_derivative(f, x, n, h);
}

}  // namespace

void register_differentiation(py::module_& m) {
    using namespace Differentiation;
    m.def("derivative", &derivative, py::arg("f"), py::arg("x"), py::arg("n") = 1,
          py::arg("h") = 1e-06, derivative_doc);
    // The step defaults differ by routine: 1e-6 for the one-sided and first-order schemes, 1e-4
    // for second_derivative and Richardson, and 1e-3 for nth_derivative. Changing one of them
    // leaves derivative's default untouched.
    m.def("first_derivative", &first_derivative, py::arg("f"), py::arg("x"), py::arg("h") = 1e-06,
          "Compute first derivative using central difference method.");
    m.def("second_derivative", &second_derivative, py::arg("f"), py::arg("x"),
          py::arg("h") = 0.0001, "Compute second derivative using central difference method.");
    m.def("nth_derivative", &nth_derivative, py::arg("f"), py::arg("x"), py::arg("n"),
          py::arg("h") = 0.001, "Compute nth derivative using recursive central differences.");
    m.def("forward_difference", &forward_difference, py::arg("f"), py::arg("x"),
          py::arg("h") = 1e-06, "Compute derivative using forward difference (less accurate).");
    m.def("backward_difference", &backward_difference, py::arg("f"), py::arg("x"),
          py::arg("h") = 1e-06, "Compute derivative using backward difference (less accurate).");
    m.def("derivative_richardson", &derivative_richardson, py::arg("f"), py::arg("x"),
          py::arg("h") = 0.0001,
          "Compute derivative using Richardson extrapolation (higher accuracy).");
}

}  // namespace orvane::bindings
