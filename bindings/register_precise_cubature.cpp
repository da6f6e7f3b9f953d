/*
 * Registers a cubature entry point whose bounds may mix numbers and callables. Each side's
 * sequence becomes a vector of PreciseCubature::Limit, and a callable bound becomes a function of
 * the coordinates that come before it. Both vectors are built first. Then with_points_function
 * wraps f for the dimension given by lower's length and passes the result to
 * PreciseCubature::cubature. A Python error inside a callable bound is rethrown as a C++ exception
 * and reaches the caller again as a Python exception.
 */
#include "pybind11.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "integration/cubature.hpp"
#include "precise_registration.hpp"
#include "vector_bridge.hpp"

namespace orvane::bindings {

namespace {

// A limit given as a callable, called with the coordinates before its own as
// separate floats. It takes the interpreter lock, which a compiled f runs without.
PreciseCubature::Limit limit_function(const py::object& callable, std::string name, std::size_t preceding) {
    // The number part of the Limit is 0.0. Copying the py::object into the lambda keeps a
    // reference to the callable for as long as the Limit lives.
    return {0.0, [callable, name, preceding](const double* x) {
                const py::gil_scoped_acquire held;
                // Bound i receives the i coordinates before it. For example, upper[2] is called as
                // g(x0, x1), and lower[0] with no arguments.
                py::tuple arguments(preceding);
                for (std::size_t k = 0; k < preceding; ++k) {
                    // PyTuple_SET_ITEM steals the reference it is given, so release() stops the
                    // temporary py::float_ from dropping that reference a second time.
                    PyTuple_SET_ITEM(arguments.ptr(), static_cast<py::ssize_t>(k), py::float_(x[k]).release().ptr());
                }
                // Called with the tuple as it is (pybind11's *arguments would copy it through a list).
                const auto result = py::reinterpret_steal<py::object>(PyObject_Call(callable.ptr(), arguments.ptr(), nullptr));
                // A null result means the callable raised. error_already_set carries that pending
                // Python exception out.
                if (!result) {
                    throw py::error_already_set();
                }
                const double value = PyFloat_AsDouble(result.ptr());
                // -1.0 is also a valid return value, so a failure is only -1.0 together with a
                // pending error.
                if (value == -1.0 && PyErr_Occurred() != nullptr) {
                    // Errors outside Exception, such as KeyboardInterrupt, propagate unchanged.
                    // Any other error is cleared and replaced by a TypeError that names the bound,
                    // for example "upper[1] must return a real number, not str".
                    if (!PyErr_ExceptionMatches(PyExc_Exception)) {
                        throw py::error_already_set();
                    }
                    PyErr_Clear();
                    throw py::type_error(name + " must return a real number, not " +
                                         std::string(py::str(py::type::handle_of(result).attr("__name__"))));
                }
                return value;
            }};
}

std::vector<PreciseCubature::Limit> limits(const py::sequence& side, const char* side_name) {
    std::vector<PreciseCubature::Limit> result;
    // The index i serves twice: it gives the name suffix and the number of preceding coordinates
    // passed to a callable bound.
    for (std::size_t i = 0; i < side.size(); ++i) {
        const py::object item = side[i];
        const std::string name = std::string(side_name) + "[" + std::to_string(i) + "]";
        if (PyCallable_Check(item.ptr()) != 0) {
            result.push_back(limit_function(item, name, i));
            continue;
        }
        // Non-callables go through pybind11's double caster with conversion on, so Python ints are
        // accepted as well as floats. The Limit's function part is left empty.
        py::detail::make_caster<double> number;
        if (!number.load(item, true)) {
            throw py::type_error(name + " must be a real number or a callable, not " +
                                 std::string(py::str(py::type::handle_of(item).attr("__name__"))));
        }
        result.push_back({py::detail::cast_op<double>(number), {}});
    }
    return result;
}

}  // namespace

void register_precise_cubature(py::module_& m) {
    m.def("cubature",
          [](const py::object& f, const py::sequence& lower, const py::sequence& upper, double rtol, double atol,
             std::int64_t max_evaluations, bool vectorized) {
              // Both sides are converted before f is wrapped, so a bad bound fails before f is
              // ever called.
              const std::vector<PreciseCubature::Limit> lower_limits = limits(lower, "lower");
              const std::vector<PreciseCubature::Limit> upper_limits = limits(upper, "upper");
              const PreciseCubature::Options options{rtol, atol, max_evaluations};
              // DomainErrors::raise makes a domain error from f end the cubature instead of
              // becoming NaN.
              return with_points_function(f, lower_limits.size(), ValueShape{}, vectorized, DomainErrors::raise,
                                          [&](const VectorBatchFunction& points) {
                                              return PreciseCubature::cubature(points, lower_limits, upper_limits,
                                                                               options);
                                          });
          },
          py::arg("f"), py::arg("lower"), py::arg("upper"), py::arg("rtol"), py::arg("atol"),
          py::arg("max_evaluations"), py::arg("vectorized"));
}

}  // namespace orvane::bindings
