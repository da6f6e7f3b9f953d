#include "compiled_callable.hpp"

#include "interpreter_internals.hpp"

#include <cstring>

namespace py = pybind11;

namespace orvane::bindings {

namespace {

// A function whose ctypes type says it calls the Python API is left to
// ctypes, which checks for a Python error after each call.
constexpr long ctypes_flag_python_api = 0x4;

// What an object's class says of it: that it is a ctypes function, that it
// may expose one as its `ctypes` attribute (as the classes of JIT-compiled
// functions do, with a property), or neither. Asked on every call, so it
// reads the class alone: its metatype's name (which needs no import of
// ctypes) and the interpreter's cached attribute lookup.
enum class Exposure { none, itself, attribute };

Exposure exposure_of(PyTypeObject* type) {
    if (std::strcmp(Py_TYPE(type)->tp_name, "_ctypes.PyCFuncPtrType") == 0) {
        return Exposure::itself;
    }
    // Interned once, never released and never changed.
    static PyObject* const attribute = PyUnicode_InternFromString("ctypes");
    return internals::class_defines(type, attribute) ? Exposure::attribute : Exposure::none;
}

// The ctypes function object behind `callable`: itself, or its `ctypes`
// attribute.
std::optional<py::object> ctypes_function_of(py::handle callable) {
    switch (exposure_of(Py_TYPE(callable.ptr()))) {
    case Exposure::none:
        return std::nullopt;
    case Exposure::itself:
        return py::reinterpret_borrow<py::object>(callable);
    case Exposure::attribute:
        break;
    }
    py::object function = callable.attr("ctypes");
    if (exposure_of(Py_TYPE(function.ptr())) != Exposure::itself) {
        return std::nullopt;
    }
    return function;
}

bool is_double_to_double(const py::module_& ctypes, const py::object& function) {
    const py::object c_double = ctypes.attr("c_double");
    const py::object arguments = function.attr("argtypes");
    return py::object(function.attr("restype")).is(c_double) &&
           py::isinstance<py::tuple>(arguments) && py::len(arguments) == 1 &&
           py::object(py::tuple(arguments)[0]).is(c_double) &&
           (function.attr("_flags_").cast<long>() & ctypes_flag_python_api) == 0;
}

}  // namespace

std::optional<CompiledCallable> as_compiled_callable(py::handle callable) {
    try {
        std::optional<py::object> function = ctypes_function_of(callable);
        if (!function) {
            return std::nullopt;
        }
        // bool() of a ctypes function is false for a null pointer, whatever
        // its signature; ctypes itself would crash calling it.
        if (!py::bool_(*function)) {
            return CompiledCallable(nullptr, std::move(*function));
        }
        const py::module_ ctypes = py::module_::import("ctypes");
        if (!is_double_to_double(ctypes, *function)) {
            return std::nullopt;
        }
        const py::object address = ctypes.attr("cast")(*function, ctypes.attr("c_void_p")).attr("value");
        const auto pointer = reinterpret_cast<CFunctionPointer>(PyLong_AsVoidPtr(address.ptr()));
        return CompiledCallable(pointer, std::move(*function));
    } catch (py::error_already_set& error) {
        // An object that fails these questions is simply called from Python,
        // but an interrupt or an exit asked for meanwhile is not swallowed.
        if (!error.matches(PyExc_Exception)) {
            throw;
        }
        return std::nullopt;
    }
}

}  // namespace orvane::bindings
