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
// attribute (whatever its signature), or nothing.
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

bool calls_python(const py::object& function) {
    return (function.attr("_flags_").cast<long>() & ctypes_flag_python_api) != 0;
}

bool is_double_to_double(const py::module_& ctypes, const py::object& function) {
    const py::object c_double = ctypes.attr("c_double");
    const py::object arguments = function.attr("argtypes");
    return py::object(function.attr("restype")).is(c_double) && py::isinstance<py::tuple>(arguments) &&
           py::len(arguments) == 1 && py::object(py::tuple(arguments)[0]).is(c_double);
}

// The Python function that a ctypes callback calls, or null when the
// function object points to C code. The callback's object keeps the thunk
// that calls it as entry "0" of its `_objects`, and so does every object
// cast from it, which shares that dictionary.
py::object callback_target(const py::object& function) {
    const py::object objects = function.attr("_objects");
    if (!py::isinstance<py::dict>(objects)) {
        return {};
    }
    PyObject* const thunk = PyDict_GetItemString(objects.ptr(), "0");
    PyObject* const target = thunk == nullptr ? nullptr : internals::ctypes_callback_target(thunk);
    return py::reinterpret_borrow<py::object>(target);
}

// The address a ctypes function object holds, read through its buffer:
// ctypes.cast would record the object in its own `_objects`, a reference
// cycle that kept it alive until the cyclic collector ran.
AnyFunctionPointer pointer_of(const py::object& function) {
    Py_buffer view;
    if (PyObject_GetBuffer(function.ptr(), &view, PyBUF_SIMPLE) != 0) {
        throw py::error_already_set();
    }
    AnyFunctionPointer pointer = nullptr;
    if (view.len == static_cast<Py_ssize_t>(sizeof pointer)) {
        std::memcpy(&pointer, view.buf, sizeof pointer);
    }
    PyBuffer_Release(&view);
    return pointer;
}

}  // namespace

std::optional<CtypesFunction> ctypes_function(py::handle callable, CtypesSignature signature) {
    try {
        std::optional<py::object> function = ctypes_function_of(callable);
        if (!function) {
            return std::nullopt;
        }
        // bool() of a ctypes function is false for a null pointer.
        if (!py::bool_(*function)) {
            return CtypesFunction{std::move(*function), {}, nullptr};
        }
        if (!signature(py::module_::import("ctypes"), *function) || calls_python(*function)) {
            return std::nullopt;
        }
        py::object target = callback_target(*function);
        const AnyFunctionPointer address = target ? nullptr : pointer_of(*function);
        return CtypesFunction{std::move(*function), std::move(target), address};
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) {
            throw;
        }
        return std::nullopt;
    }
}

CallRoute route_of(py::handle callable) {
    std::optional<CtypesFunction> found = ctypes_function(callable, is_double_to_double);
    if (!found) {
        return CallRoute{std::nullopt, py::reinterpret_borrow<py::object>(callable)};
    }
    if (found->callback) {
        return CallRoute{std::nullopt, std::move(found->callback)};
    }
    return CallRoute{CompiledCallable(reinterpret_cast<CFunctionPointer>(found->address), std::move(found->function)),
                     {}};
}

}  // namespace orvane::bindings
