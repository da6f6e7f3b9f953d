#pragma once

// Everything the binding layer reads or writes inside the interpreter's and
// pybind11's own structures, beyond their public APIs. Each piece was written
// against the versions tested below; another version may lay them out
// differently, so it stops the build here instead of misbehaving at run time.

#include <Python.h>

#include <pybind11/pybind11.h>

#include <cstring>
#include <exception>
#include <new>

#if PY_VERSION_HEX < 0x030B0000 || PY_VERSION_HEX >= 0x030C0000
#error "interpreter_internals.hpp was written for CPython 3.11: check each piece against this version"
#endif
#if PYBIND11_VERSION_MAJOR != 2 || PYBIND11_VERSION_MINOR != 11
#error "interpreter_internals.hpp was written for pybind11 2.11: check each piece against this version"
#endif

#include "module_setup.hpp"

namespace orvane::bindings::internals {

// Overwrites a float's value in place. Only for a float that nobody else can
// observe (a reference count of one, held by the caller).
inline void set_float_value(PyObject* unshared_float, double value) {
    reinterpret_cast<PyFloatObject*>(unshared_float)->ob_fval = value;
}

// Whether an exact int fits in one digit (below 2**30 in size), which
// one_digit_int_value reads without making a float.
inline bool is_one_digit_int(PyObject* exact_int) {
    return Py_SIZE(exact_int) >= -1 && Py_SIZE(exact_int) <= 1;
}

inline double one_digit_int_value(PyObject* exact_int) {
    const Py_ssize_t size = Py_SIZE(exact_int);
    // Zero has no digit to read.
    const double digit =
        size == 0 ? 0.0 : static_cast<double>(reinterpret_cast<PyLongObject*>(exact_int)->ob_digit[0]);
    return size < 0 ? -digit : digit;
}

// Whether `type` or a base class defines `name` (an interned str), without
// calling any descriptor: the interpreter's own cached lookup.
inline bool class_defines(PyTypeObject* type, PyObject* name) {
    return _PyType_Lookup(type, name) != nullptr;
}

// The Python callable that a ctypes callback's thunk (a
// _ctypes.CThunkObject, which Python code cannot look into) calls: the
// thunk's traversal visits its argument converters, that callable and the
// result type, in this order. Null for any other object.
inline PyObject* ctypes_callback_target(PyObject* thunk) {
    PyTypeObject* const type = Py_TYPE(thunk);
    if (std::strcmp(type->tp_name, "_ctypes.CThunkObject") != 0 || type->tp_traverse == nullptr) {
        return nullptr;
    }
    struct Visited {
        PyObject* objects[3];
        int count;
    } visited{};
    type->tp_traverse(
        thunk,
        [](PyObject* object, void* into) {
            auto* const seen = static_cast<Visited*>(into);
            if (seen->count < 3) {
                seen->objects[seen->count] = object;
            }
            ++seen->count;
            return 0;
        },
        &visited);
    return visited.count == 3 ? visited.objects[1] : nullptr;
}

// pybind11's common base class of every bound class. Its constructor throws
// a C++ exception out of a C callback, ending the process, when the type it
// makes binds no C++ class: `PowerSeries.__base__()`, and pickling at
// protocol 0 or 1, which calls the first base class that is not a Python
// class with the object. The guard raises TypeError there instead.

// The base class's constructor before the guard replaced it. Set once, by
// the first of our modules to be imported.
inline newfunc& unguarded_object_new() {
    static newfunc original = nullptr;
    return original;
}

}  // namespace orvane::bindings::internals

extern "C" inline PyObject* orvane_guarded_object_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    try {
        return orvane::bindings::internals::unguarded_object_new()(type, args, kwargs);
    } catch (const std::bad_alloc&) {
        return PyErr_NoMemory();
    } catch (const std::exception& error) {
        PyErr_Format(PyExc_TypeError, "cannot create '%s' instances: %s", type->tp_name, error.what());
        return nullptr;
    }
}

namespace orvane::bindings::internals {

// Python refuses X.__new__(X) when X's constructor is not its base's, so
// every class already made from the base, which copied the constructor when
// it was made, is switched too.
inline void replace_object_new(PyTypeObject* type, newfunc from, newfunc to) {
    if (type->tp_new == from) {
        type->tp_new = to;
    }
    const pybind11::list subclasses = pybind11::handle(reinterpret_cast<PyObject*>(type)).attr("__subclasses__")();
    for (const pybind11::handle subclass : subclasses) {
        replace_object_new(reinterpret_cast<PyTypeObject*>(subclass.ptr()), from, to);
    }
}

// The base class is shared by every module of the same pybind11 ABI in the
// process (both of ours among them), so the first of ours to be imported
// guards it for all, and says so in pybind11's data shared between modules.
// The guard only changes what used to end the process.
inline void guard_object_base() {
    constexpr const char* guarded = "orvane_unguarded_object_new";
    if (pybind11::get_shared_data(guarded) != nullptr) {
        return;
    }
    auto* base = reinterpret_cast<PyTypeObject*>(pybind11::detail::get_internals().instance_base);
    unguarded_object_new() = base->tp_new;
    replace_object_new(base, base->tp_new, &orvane_guarded_object_new);
    pybind11::set_shared_data(guarded, &unguarded_object_new());
}

}  // namespace orvane::bindings::internals

// The entry function of each extension module: pybind11's own, as
// PYBIND11_MODULE writes it, with the guards of module_setup.hpp and the
// object base's guard, and the set-up both modules share.
// Used as PYBIND11_MODULE is: ORVANE_MODULE(_orvane_core, m) { ...body... }
#define ORVANE_MODULE(name, variable)                                                              \
    static ::pybind11::module_::module_def PYBIND11_CONCAT(orvane_module_def_, name);              \
    static void PYBIND11_CONCAT(orvane_module_body_, name)(::pybind11::module_&);                  \
    PYBIND11_PLUGIN_IMPL(name) {                                                                   \
        PYBIND11_CHECK_PYTHON_VERSION                                                              \
        if (::orvane::bindings::refuse_sub_interpreter(PYBIND11_TOSTRING(name))) {                 \
            return nullptr;                                                                        \
        }                                                                                          \
        PYBIND11_ENSURE_INTERNALS_READY                                                            \
        auto m = ::pybind11::module_::create_extension_module(                                     \
            PYBIND11_TOSTRING(name), nullptr, &PYBIND11_CONCAT(orvane_module_def_, name));         \
        try {                                                                                      \
            ::orvane::bindings::internals::guard_object_base();                                    \
            ::orvane::bindings::set_up_module();                                                   \
            PYBIND11_CONCAT(orvane_module_body_, name)(m);                                         \
            return m.ptr();                                                                        \
        }                                                                                          \
        PYBIND11_CATCH_INIT_EXCEPTIONS                                                             \
    }                                                                                              \
    void PYBIND11_CONCAT(orvane_module_body_, name)(::pybind11::module_ & (variable))
