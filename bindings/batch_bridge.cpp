#include "batch_bridge.hpp"

#include <pybind11/numpy.h>

#include <algorithm>
#include <vector>

namespace orvane::bindings {

void CompiledBatch::operator()(const double* points, double* values, std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) {
        if (++since_check_ == compiled_signal_interval) {
            since_check_ = 0;
            const py::gil_scoped_acquire held;
            if (PyErr_CheckSignals() != 0) {
                throw py::error_already_set();
            }
        }
        values[i] = function_(points[i]);
    }
}

void VectorizedBatch::operator()(const double* points, double* values, std::size_t count) const {
    // One call per step is already far slower than a signal check.
    if (PyErr_CheckSignals() != 0) {
        throw py::error_already_set();
    }
    // The shape as a container: array_t's count constructor gives the array a zero stride, so
    // that every element reads as the first.
    py::array_t<double> argument(std::vector<py::ssize_t>{static_cast<py::ssize_t>(count)});
    std::copy(points, points + count, argument.mutable_data());
    py::object result;
    try {
        result = callable_(argument);
    } catch (const py::error_already_set& error) {
        if (domain_errors_ == DomainErrors::raise || !is_domain_error(error)) {
            throw;
        }
        std::fill(values, values + count, std::numeric_limits<double>::quiet_NaN());
        return;
    }
    const auto array = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(result);
    if (!array) {
        PyErr_Clear();
        throw py::type_error("a vectorized f must return an array of real numbers, not " +
                             std::string(py::str(py::type::handle_of(result).attr("__name__"))));
    }
    if (array.ndim() != 1 || static_cast<std::size_t>(array.size()) != count) {
        throw py::value_error("a vectorized f must return an array of the shape of its argument, (" +
                              std::to_string(count) + ",)");
    }
    std::copy(array.data(), array.data() + count, values);
}

bool is_domain_error(const py::error_already_set& error) {
    return error.matches(PyExc_ValueError) || error.matches(PyExc_ArithmeticError);
}

void refuse_not_callable(py::handle f) {
    throw py::type_error("f must be callable, not " +
                         std::string(py::str(py::type::handle_of(f).attr("__name__"))));
}

void refuse_result(const py::cast_error& error) {
    throw py::type_error(std::string("f must return a real number: ") + error.what());
}

}  // namespace orvane::bindings
