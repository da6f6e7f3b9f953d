/*
 * Bridges the engine's batches of points to the user's f. `values_at` probes f once at one point
 * to learn how many values it returns. `PythonPointsBatch` either makes one vectorized call per
 * batch or calls `one_call` once per point. `one_call` checks for signals, builds a fresh float64
 * argument, calls f, turns domain errors into NaNs when allowed, and copies the checked result
 * back point after point. `CompiledPointsBatch` calls a C pointer once per point, checking signals
 * on its `SignalClock`.
 */
#include "vector_bridge.hpp"

#include <pybind11/numpy.h>

#include <algorithm>
#include <limits>
#include <string>

namespace orvane::bindings {

namespace {

// Matches Python's tuple repr: {3} gives "(3,)", {2, 4} gives "(2, 4)", and {} gives "()".
std::string shape_text(const std::vector<py::ssize_t>& shape) {
    std::string text = "(";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        text += std::to_string(shape[i]) + (shape.size() == 1 || i + 1 < shape.size() ? "," : "");
        text += i + 1 < shape.size() ? " " : "";
    }
    return text + ")";
}

std::vector<py::ssize_t> shape_of(const py::array& array) {
    return {array.shape(), array.shape() + array.ndim()};
}

// A fresh float64 array of the given shape, for f to keep if it likes; made by NumPy's C
// interface directly, as f of a plain point is called once a point.
py::array_t<double> fresh_array(const std::vector<py::ssize_t>& shape) {
    const auto& api = py::detail::npy_api::get();
    PyObject* descriptor = api.PyArray_DescrFromType_(py::detail::npy_api::NPY_DOUBLE_);
    if (descriptor == nullptr) {
        throw py::error_already_set();
    }
    // PyArray_NewFromDescr steals the descriptor reference, so it is not released here even on
    // failure. Null strides and data give a newly allocated C-contiguous array with uninitialised
    // contents.
    auto array = py::reinterpret_steal<py::array_t<double>>(api.PyArray_NewFromDescr_(
        api.PyArray_Type_, descriptor, static_cast<int>(shape.size()), shape.data(), nullptr, nullptr, 0, nullptr));
    if (!array) {
        throw py::error_already_set();
    }
    return array;
}

// As a Python callable's result in one variable: a float, an int, anything
// float() takes from numbers; an array (even of one element) is no number.
double real_number(const py::object& result) {
    // Fast path for a float or a float subclass: no conversion and no error state to check.
    if (PyFloat_Check(result.ptr())) {
        return PyFloat_AS_DOUBLE(result.ptr());
    }
    const bool array = py::isinstance<py::array>(result) && py::reinterpret_borrow<py::array>(result).ndim() > 0;
    // PyFloat_AsDouble signals failure by -1.0 with an error set, and -1.0 is also a real value,
    // so the error indicator decides. Arrays of one or more dimensions are not converted at all,
    // so [2.0] is rejected while a 0-d array passes.
    const double value = array ? -1.0 : PyFloat_AsDouble(result.ptr());
    if (array || (value == -1.0 && PyErr_Occurred() != nullptr)) {
        // An interrupt raised during the conversion propagates as itself instead of being replaced
        // by the type error.
        if (!array && interrupt_raised()) {
            throw py::error_already_set();
        }
        PyErr_Clear();
        throw_type_error_for(NonRealResult(result));
    }
    return value;
}

// result as float64 values of exactly `shape`, in C order.
py::array_t<double> real_array(const py::object& result, const std::vector<py::ssize_t>& shape, const std::string& what) {
    const py::array_t<double> array = orvane::bindings::real_array(result);
    // The shape must match exactly: wanting (3,) and getting (1, 3) fails with "... of shape (3,),
    // not (1, 3)".
    if (shape_of(array) != shape) {
        throw py::value_error(what + " must return an array of shape " + shape_text(shape) + ", not " +
                              shape_text(shape_of(array)));
    }
    return array;
}

}  // namespace

std::vector<double> values_at(const py::object& f, const std::vector<double>& x, bool vectorized) {
    if (PyCallable_Check(f.ptr()) == 0) {
        throw_type_error_not_callable(f);
    }
    const auto d = static_cast<py::ssize_t>(x.size());
    // The probe is one point: a column of shape (d, 1) for a vectorized f, else (d,). The result
    // must then be (m, 1) or (m,), whose m values lie contiguously in C order.
    py::array_t<double> argument = fresh_array(vectorized ? std::vector<py::ssize_t>{d, 1} : std::vector<py::ssize_t>{d});
    std::copy(x.begin(), x.end(), argument.mutable_data());
    const std::string what = vectorized ? "a vectorized f" : "f";
    const py::array_t<double> array = orvane::bindings::real_array(f(argument));
    if (vectorized ? array.ndim() != 2 || array.shape(1) != 1 : array.ndim() != 1) {
        throw py::value_error(what + (vectorized ? " must return an array of shape (m, k) for k points, not "
                                                 : " must return a 1-d array-like of its values, not shape ") +
                              shape_text(shape_of(array)));
    }
    const py::array_t<double> values = real_array(array, shape_of(array), what);
    return {values.data(), values.data() + values.size()};
}

// argtypes may be None, so it is checked to be a tuple before its length is taken. ctypes caches
// POINTER types, so `is` compares the very same type object.
bool takes_points(const py::module_& ctypes, const py::object& function) {
    const py::object arguments = function.attr("argtypes");
    return py::object(function.attr("restype")).is(ctypes.attr("c_double")) &&
           py::isinstance<py::tuple>(arguments) && py::len(arguments) == 2 &&
           py::object(py::tuple(arguments)[0]).is(ctypes.attr("c_int")) &&
           py::object(py::tuple(arguments)[1]).is(ctypes.attr("POINTER")(ctypes.attr("c_double")));
}

py::object points_callback(py::object callback, std::size_t dimension) {
    const py::module_ ctypes = py::module_::import("ctypes");
    const py::object pointer_type = ctypes.attr("POINTER")(ctypes.attr("c_double"));
    return py::cpp_function([callback = std::move(callback), pointer_type, dimension](const py::array& x) {
        // data_as hands the callback a pointer into the array, which fresh_array made C-contiguous
        // float64.
        return callback(dimension, x.attr("ctypes").attr("data_as")(pointer_type));
    });
}

void PythonPointsBatch::operator()(const double* points, double* values, std::size_t count) const {
    if (vectorized_) {
        one_call(points, values, count);
        return;
    }
    for (std::size_t p = 0; p < count; ++p) {
        // Each point starts dimension_ doubles after the last, and its m values start shape_.size
        // after the last.
        one_call(points + p * dimension_, values + p * shape_.size, 1);
    }
}

void PythonPointsBatch::one_call(const double* points, double* values, std::size_t count) const {
    // One vectorized call is already far slower than a signal check.
    if ((vectorized_ || signals_.due()) && PyErr_CheckSignals() != 0) {
        throw py::error_already_set();
    }
    const auto d = static_cast<py::ssize_t>(dimension_);
    const auto k = static_cast<py::ssize_t>(count);
    py::array_t<double> argument = fresh_array(vectorized_ ? std::vector<py::ssize_t>{d, k} : std::vector<py::ssize_t>{d});
    double* data = argument.mutable_data();
    // Column p of the (d, k) array is point p.
    for (std::size_t p = 0; p < count; ++p) {
        for (std::size_t c = 0; c < dimension_; ++c) {
            // For example, with d = 2 and k = 3, coordinate 0 of point 1 moves from points[2] to
            // data[1].
            data[c * count + p] = points[p * dimension_ + c];
        }
    }
    py::object result;
    try {
        // The call returns a new reference, or null with the Python error set.
        result = py::reinterpret_steal<py::object>(PyObject_CallOneArg(f_.ptr(), argument.ptr()));
        if (!result) {
            throw py::error_already_set();
        }
    } catch (const py::error_already_set& error) {
        // A tolerated domain error fills the whole batch, count × m values, with NaN.
        if (domain_errors_ == DomainErrors::raise || !is_domain_error(error)) {
            throw;
        }
        std::fill(values, values + count * shape_.size, std::numeric_limits<double>::quiet_NaN());
        return;
    }
    const auto m = static_cast<py::ssize_t>(shape_.size);
    if (!vectorized_) {
        if (!shape_.array) {
            values[0] = real_number(result);
            return;
        }
        const py::array_t<double> read = real_array(result, {m}, "f");
        std::copy(read.data(), read.data() + m, values);
        return;
    }
    // A vectorized f of m values must return (m, k); one of a real number must return (k,).
    const std::vector<py::ssize_t> shape = shape_.array ? std::vector<py::ssize_t>{m, k} : std::vector<py::ssize_t>{k};
    const py::array_t<double> read = real_array(result, shape, "a vectorized f");
    const double* from = read.data();
    for (std::size_t r = 0; r < shape_.size; ++r) {
        for (std::size_t p = 0; p < count; ++p) {
            // This reverses the argument's layout: row r, column p becomes value r of point p.
            values[p * shape_.size + r] = from[r * count + p];
        }
    }
}

void CompiledPointsBatch::operator()(const double* points, double* values, std::size_t count) const {
    for (std::size_t p = 0; p < count; ++p) {
        // Runs with the interpreter lock released by with_points_function.
        check_signals_unlocked(signals_);
        values[p] = function_(dimension_, points + p * static_cast<std::size_t>(dimension_));
    }
}

}  // namespace orvane::bindings
