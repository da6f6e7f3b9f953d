#include "compiled_callable.hpp"

#include <cstring>

namespace py = pybind11;

namespace orvane::bindings {

namespace {

// A function whose ctypes type says it calls the Python API is left to
// ctypes, which checks for a Python error after each call.
constexpr long ctypes_flag_python_api = 0x4;

// ctypes function types are made by this metatype; comparing its name needs
// no import of ctypes for objects that are not ctypes functions.
bool is_ctypes_function(py::handle object) {
    return std::strcmp(Py_TYPE(Py_TYPE(object.ptr()))->tp_name, "_ctypes.PyCFuncPtrType") == 0;
}

// The ctypes function object behind `callable`: itself, or its `ctypes`
// attribute when its class defines one (as the classes of JIT-compiled
// functions do, with a property). Asking the class goes through the
// interpreter's type attribute cache, so a callable without one costs a few
// nanoseconds; functions, methods and builtins are told apart at once.
std::optional<py::object> ctypes_function_of(py::handle callable) {
    PyObject* object = callable.ptr();
    if (PyFunction_Check(object) || PyCFunction_Check(object) || PyMethod_Check(object)) {
        return std::nullopt;
    }
    if (is_ctypes_function(callable)) {
        return py::reinterpret_borrow<py::object>(callable);
    }
    // Interned once and never released: looked up on every call.
    static PyObject* const attribute = PyUnicode_InternFromString("ctypes");
    if (_PyType_Lookup(Py_TYPE(object), attribute) == nullptr) {
        return std::nullopt;
    }
    py::object function = callable.attr(py::handle(attribute));
    if (!is_ctypes_function(function)) {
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
