#include "batch_bridge.hpp"

#include <pybind11/numpy.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvane::bindings {

namespace {

std::string type_name(py::handle object) {
    return py::str(py::type::handle_of(object).attr("__name__"));
}

// ascii() of the object, long enough to recognise the value by; ascii()
// rather than repr() so that no character can fail to encode.
std::string short_ascii(py::handle object) {
    constexpr py::ssize_t longest = 80;
    const auto text = py::reinterpret_steal<py::str>(PyObject_ASCII(object.ptr()));
    if (!text) {
        throw py::error_already_set();
    }
    if (py::len(text) <= static_cast<std::size_t>(longest)) {
        return text;
    }
    return std::string(py::str(text[py::slice(0, longest - 3, 1)])) + "...";
}

}  // namespace

// f's result as a C-contiguous array of doubles. Only numbers that are real
// are taken, as from a plain f: a cast would drop imaginary parts and parse
// text. NumPy's own conversion (through __array__, __float__, ...) may be
// interrupted, and the interrupt reaches the caller.
py::array_t<double> real_array(const py::object& result) {
    const py::module_ numpy = py::module_::import("numpy");
    std::optional<py::array> array;
    try {
        array = numpy.attr("asarray")(result);
    } catch (const py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) {
            throw;
        }
    }
    if (!array || std::string("biuf").find(array->dtype().kind()) == std::string::npos) {
        const std::string what = array ? "an array of " + std::string(py::str(array->dtype())) : type_name(result);
        throw py::type_error("f must return a real number, not " + what + ": " + short_ascii(result));
    }
    // asarray, not ascontiguousarray, which would make a 0-d result 1-d.
    return numpy.attr("asarray")(*array, "float64", py::arg("order") = "C");
}

void CompiledBatch::operator()(const double* points, double* values, std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) {
        check_signals_unlocked(signals_);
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
    const auto array = real_array(result);
    if (array.ndim() != 1 || static_cast<std::size_t>(array.size()) != count) {
        throw py::value_error("a vectorized f must return an array of the shape of its argument, (" +
                              std::to_string(count) + ",)");
    }
    std::copy(array.data(), array.data() + count, values);
}

bool is_domain_error(const py::error_already_set& error) {
    return error.matches(PyExc_ValueError) || error.matches(PyExc_ArithmeticError);
}


void throw_type_error_not_callable(py::handle f) {
    throw py::type_error("f must be callable, not " + type_name(f));
}

void throw_type_error_for(const NonRealResult& refused) {
    throw py::type_error("f must return a real number, not " + type_name(refused.result()) + ": " +
                         short_ascii(refused.result()));
}

}  // namespace orvane::bindings
