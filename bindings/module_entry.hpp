#pragma once

// The entry function of each extension module: pybind11's own, as
// PYBIND11_MODULE writes it, with two guards that pybind11 2.11 lacks.
//
// Sub-interpreters. pybind11 takes the interpreter lock through the
// PyGILState API, which knows only the main interpreter: imported into a
// sub-interpreter, the module would wait for ever for the lock its own
// thread holds. It refuses with ImportError instead, before pybind11 starts.
//
// The common base class. Every bound class derives from pybind11's
// pybind11_object, whose constructor throws a C++ exception out of a C
// callback, ending the process, when the type it makes binds no C++ class:
// `PowerSeries.__base__()`, and pickling at protocol 0 or 1, which calls the
// first base class that is not a Python class with the object. The guard
// raises TypeError there instead.

#include "pybind11.hpp"

#include <exception>
#include <new>

namespace orvane::bindings {

// True, with ImportError set, outside the main interpreter.
inline bool refuse_sub_interpreter(const char* module_name) {
    if (PyInterpreterState_Get() == PyInterpreterState_Main()) {
        return false;
    }
    PyErr_Format(PyExc_ImportError,
                 "%s cannot be imported in a sub-interpreter: its binding layer (pybind11) "
                 "supports only the main interpreter",
                 module_name);
    return true;
}

// The base class's constructor before the guard replaced it. Set once, by
// the first of our modules to be imported.
inline newfunc& unguarded_object_new() {
    static newfunc original = nullptr;
    return original;
}

}  // namespace orvane::bindings

extern "C" inline PyObject* orvane_guarded_object_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    try {
        return orvane::bindings::unguarded_object_new()(type, args, kwargs);
    } catch (const std::bad_alloc&) {
        return PyErr_NoMemory();
    } catch (const std::exception& error) {
        PyErr_Format(PyExc_TypeError, "cannot create '%s' instances: %s", type->tp_name, error.what());
        return nullptr;
    }
}

namespace orvane::bindings {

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

}  // namespace orvane::bindings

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
            ::orvane::bindings::guard_object_base();                                               \
            PYBIND11_CONCAT(orvane_module_body_, name)(m);                                         \
            return m.ptr();                                                                        \
        }                                                                                          \
        PYBIND11_CATCH_INIT_EXCEPTIONS                                                             \
    }                                                                                              \
    void PYBIND11_CONCAT(orvane_module_body_, name)(::pybind11::module_ & (variable))
