#include "vector_bridge.hpp"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "batch_bridge.hpp"

namespace orvane::bindings {

namespace {

// ctypes: restype c_double, argtypes (c_int, POINTER(c_double)), and not
// a function that calls the Python API (ctypes would check for its errors).
bool is_vector_signature(const py::object& function) {
    const py::module_ ctypes = py::module_::import("ctypes");
    const py::object arguments = function.attr("argtypes");
    constexpr long python_api_flag = 0x4;
    return py::object(function.attr("restype")).is(ctypes.attr("c_double")) && py::isinstance<py::tuple>(arguments) &&
           py::len(arguments) == 2 && py::object(py::tuple(arguments)[0]).is(ctypes.attr("c_int")) &&
           py::object(py::tuple(arguments)[1]).is(ctypes.attr("POINTER")(ctypes.attr("c_double"))) &&
           (function.attr("_flags_").cast<long>() & python_api_flag) == 0;
}

// A scipy.LowLevelCallable holds its function in a capsule named by its signature.
std::optional<VectorFunctionPointer> low_level_function(const py::handle& f) {
    if (std::string(Py_TYPE(f.ptr())->tp_name) != "LowLevelCallable") {
        return std::nullopt;
    }
    const std::string signature = py::str(f.attr("signature"));
    // The tuple's first item is the capsule; `function` is what it was made from.
    const py::object capsule = py::reinterpret_borrow<py::tuple>(f)[0];
    if ((signature != "double (int, double *)" && signature != "double (int, const double *)") ||
        PyCapsule_CheckExact(capsule.ptr()) == 0) {
        throw py::type_error("f is a LowLevelCallable of signature '" + signature +
                             "'; cubature calls 'double (int, double *)'");
    }
    void* pointer = PyCapsule_GetPointer(capsule.ptr(), PyCapsule_GetName(capsule.ptr()));
    if (pointer == nullptr) {
        throw py::error_already_set();
    }
    return reinterpret_cast<VectorFunctionPointer>(pointer);
}

// A result of f that is not a float, as a double.
double real_result(PyObject* result) {
    const auto owned = py::reinterpret_steal<py::object>(result);
    if (py::isinstance<py::array>(owned) && py::array(owned).ndim() != 0) {
        std::string shape = py::str(owned.attr("shape"));
        throw py::value_error("f must return a real number, not an array of shape " + shape);
    }
    // Text and complex numbers have a __float__ that parses or raises; neither is a real number.
    if (PyUnicode_Check(result) || PyBytes_Check(result) || PyComplex_Check(result) ||
        py::isinstance(owned, py::module_::import("numpy").attr("complexfloating"))) {
        throw_type_error_for(NonRealResult(owned));
    }
    const double value = PyFloat_AsDouble(result);
    if (value == -1.0 && PyErr_Occurred() != nullptr) {
        if (!PyErr_ExceptionMatches(PyExc_Exception)) {
            throw py::error_already_set();  // an interrupt in a slow __float__
        }
        PyErr_Clear();
        throw_type_error_for(NonRealResult(owned));
    }
    return value;
}

}  // namespace

std::optional<VectorFunctionPointer> as_compiled_vector_function(const py::handle& f) {
    if (auto low_level = low_level_function(f)) {
        return low_level;
    }
    std::optional<py::object> function = ctypes_function_of(f);
    if (!function) {
        return std::nullopt;
    }
    if (!py::bool_(*function)) {
        throw py::type_error("f is a ctypes function with a null pointer");
    }
    if (!is_vector_signature(*function)) {
        return std::nullopt;
    }
    const py::object address =
        py::module_::import("ctypes").attr("cast")(*function, py::module_::import("ctypes").attr("c_void_p")).attr("value");
    return reinterpret_cast<VectorFunctionPointer>(PyLong_AsVoidPtr(address.ptr()));
}

void CompiledPoints::operator()(const double* points, double* values, std::size_t count) const {
    const int n = static_cast<int>(dimension_);
    for (std::size_t j = 0; j < count; ++j) {
        if (++since_check_ == compiled_signal_interval) {
            since_check_ = 0;
            const py::gil_scoped_acquire held;
            if (PyErr_CheckSignals() != 0) {
                throw py::error_already_set();
            }
        }
        values[j] = function_(n, points + j * dimension_);
    }
}

void PythonPoints::operator()(const double* points, double* values, std::size_t count) const {
    for (std::size_t j = 0; j < count; ++j) {
        // Builtins never reach the interpreter loop, where signals are noticed.
        if ((++evaluations_ & 63U) == 0 && PyErr_CheckSignals() != 0) {
            throw py::error_already_set();
        }
        // An array that f kept, or made read-only, is left to it.
        if (!argument_ || Py_REFCNT(argument_.ptr()) != 1 || !py::array(argument_).writeable()) {
            argument_ = py::array_t<double>(std::vector<py::ssize_t>{static_cast<py::ssize_t>(dimension_)});
        }
        auto argument = py::reinterpret_borrow<py::array_t<double>>(argument_);
        std::copy(points + j * dimension_, points + (j + 1) * dimension_, argument.mutable_data());
        PyObject* result = PyObject_CallOneArg(callable_.ptr(), argument_.ptr());
        if (result == nullptr) {
            throw py::error_already_set();
        }
        if (PyFloat_CheckExact(result)) {
            values[j] = PyFloat_AS_DOUBLE(result);
            Py_DECREF(result);
        } else {
            values[j] = real_result(result);
        }
    }
}

void VectorizedPoints::operator()(const double* points, double* values, std::size_t count) const {
    // One call per step is already far slower than a signal check.
    if (PyErr_CheckSignals() != 0) {
        throw py::error_already_set();
    }
    py::array_t<double> argument(
        std::vector<py::ssize_t>{static_cast<py::ssize_t>(dimension_), static_cast<py::ssize_t>(count)});
    double* columns = argument.mutable_data();
    for (std::size_t j = 0; j < count; ++j) {
        for (std::size_t i = 0; i < dimension_; ++i) {
            columns[i * count + j] = points[j * dimension_ + i];
        }
    }
    const auto array = real_array(callable_(argument));
    if (array.ndim() != 1 || static_cast<std::size_t>(array.size()) != count) {
        throw py::value_error("a vectorized f must return an array of shape (k,) for points of shape (" +
                              std::to_string(dimension_) + ", k), here (" + std::to_string(count) +
                              ",), not " + std::string(py::str(array.attr("shape"))));
    }
    std::copy(array.data(), array.data() + count, values);
}

}  // namespace orvane::bindings
