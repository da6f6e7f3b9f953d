#include "batch_bridge.hpp"

#include <pybind11/numpy.h>

#include <algorithm>
#include <complex>
#include <limits>
#include <optional>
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

// f's result as a C-contiguous array of `dtype`, if NumPy makes it one of
// the kinds given; else TypeError "<refusal><what f returned>". An interrupt
// raised while NumPy converts it reaches the caller.
py::array number_array(const py::object& result, const std::string& kinds, const char* dtype, const std::string& refusal) {
    const py::module_ numpy = py::module_::import("numpy");
    std::optional<py::array> array;
    try {
        array = numpy.attr("asarray")(result);
    } catch (const py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) {
            throw;
        }
    }
    if (!array || kinds.find(array->dtype().kind()) == std::string::npos) {
        const std::string what = array ? "an array of " + std::string(py::str(array->dtype())) : type_name(result);
        throw py::type_error(refusal + what + ": " + short_ascii(result));
    }
    // asarray, not ascontiguousarray, which would make a 0-d result 1-d.
    return numpy.attr("asarray")(*array, dtype, py::arg("order") = "C");
}

// A TypeError from f called at complex points: it takes real arguments only.
[[noreturn]] void throw_needs_complex(py::error_already_set& error) {
    py::raise_from(error, PyExc_TypeError,
                   "analytic=True needs f to accept complex arguments (cmath.exp, not math.exp; or a NumPy "
                   "ufunc), but f raised TypeError");
    throw py::error_already_set();
}

// f called at complex points, a TypeError from the call itself meaning that
// f takes real arguments only, a domain error giving NaN.
py::object call_complex(const py::object& callable, const py::handle argument, bool& domain_error) {
    try {
        return callable(argument);
    } catch (py::error_already_set& error) {
        if (error.matches(PyExc_TypeError)) {
            throw_needs_complex(error);
        }
        if (!is_domain_error(error)) {
            throw;
        }
        domain_error = true;
        return py::none();
    }
}

}  // namespace

void ComplexPointwiseBatch::operator()(const std::complex<double>* points, std::complex<double>* values,
                                       std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) {
        if (signals_.due() && PyErr_CheckSignals() != 0) {
            throw py::error_already_set();
        }
        bool domain_error = false;
        const auto argument = py::reinterpret_steal<py::object>(PyComplex_FromDoubles(points[i].real(), points[i].imag()));
        if (!argument) {
            throw py::error_already_set();
        }
        const py::object result = call_complex(callable_, argument, domain_error);
        if (domain_error) {
            values[i] = {std::numeric_limits<double>::quiet_NaN(), 0.0};
            continue;
        }
        // complex() of the result: complex, float, int, or anything with __complex__ or __float__.
        const Py_complex value = PyComplex_AsCComplex(result.ptr());
        if (value.real == -1.0 && PyErr_Occurred() != nullptr) {
            if (!PyErr_ExceptionMatches(PyExc_Exception)) {
                throw py::error_already_set();
            }
            PyErr_Clear();
            throw py::type_error("f must return a number, not " + type_name(result) + ": " + short_ascii(result));
        }
        values[i] = {value.real, value.imag};
    }
}

void ComplexVectorizedBatch::operator()(const std::complex<double>* points, std::complex<double>* values,
                                        std::size_t count) const {
    if (PyErr_CheckSignals() != 0) {
        throw py::error_already_set();
    }
    py::array_t<std::complex<double>> argument(std::vector<py::ssize_t>{static_cast<py::ssize_t>(count)});
    std::copy(points, points + count, argument.mutable_data());
    bool domain_error = false;
    const py::object result = call_complex(callable_, argument, domain_error);
    if (domain_error) {
        std::fill(values, values + count, std::complex<double>(std::numeric_limits<double>::quiet_NaN(), 0.0));
        return;
    }
    const auto numbers =
        py::array_t<std::complex<double>>(number_array(result, "biufc", "complex128", "f must return numbers, not "));
    if (numbers.ndim() != 1 || static_cast<std::size_t>(numbers.size()) != count) {
        throw py::value_error("a vectorized f must return an array of the shape of its argument, (" +
                              std::to_string(count) + ",)");
    }
    std::copy(numbers.data(), numbers.data() + count, values);
}

// f's result as a C-contiguous array of doubles. Only numbers that are real
// are taken, as from a plain f: a cast would drop imaginary parts and parse
// text. NumPy's own conversion (through __array__, __float__, ...) may be
// interrupted, and the interrupt reaches the caller.
py::array_t<double> real_array(const py::object& result) {
    // A vectorized f's usual result is already that array: asarray would return it as it is.
    if (Py_TYPE(result.ptr()) == py::detail::npy_api::get().PyArray_Type_ &&
        py::array_t<double, py::array::c_style>::check_(result)) {
        return py::reinterpret_borrow<py::array_t<double>>(result);
    }
    return number_array(result, "biuf", "float64", "f must return a real number, not ");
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
