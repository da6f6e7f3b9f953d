#include "module_setup.hpp"

#include <exception>
#include <string>

#include "errors.hpp"

namespace py = pybind11;

namespace orvane::bindings {

namespace {

// pybind11 would hand what() to PyErr_SetString, which stops at a NUL and,
// for a method name passed as bytes that are not UTF-8, raises
// UnicodeDecodeError in place of the ValueError. The whole text is decoded
// here instead, bad bytes shown as \xNN escapes.
void translate_invalid_argument(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const InvalidArgument& e) {
        const std::string& text = e.text();
        const py::object message = py::reinterpret_steal<py::object>(PyUnicode_DecodeUTF8(
            text.data(), static_cast<Py_ssize_t>(text.size()), "backslashreplace"));
        if (message) {
            PyErr_SetObject(PyExc_ValueError, message.ptr());
        }
    }
}

}  // namespace

bool refuse_sub_interpreter(const char* module_name) {
    if (PyInterpreterState_Get() == PyInterpreterState_Main()) {
        return false;
    }
    PyErr_Format(PyExc_ImportError,
                 "%s cannot be imported in a sub-interpreter: its binding layer (pybind11) "
                 "supports only the main interpreter",
                 module_name);
    return true;
}

void set_up_module() {
    py::register_local_exception_translator(translate_invalid_argument);
}

}  // namespace orvane::bindings
