#pragma once

// What both extension modules set up the same way when they are imported
// (the entry function itself is ORVANE_MODULE, in interpreter_internals.hpp).

#include <pybind11/pybind11.h>

namespace orvane::bindings {

// True, with ImportError set, outside the main interpreter. pybind11 takes
// the interpreter lock through the PyGILState API, which knows only the main
// interpreter: imported into a sub-interpreter, the module would wait for
// ever for the lock its own thread holds.
bool refuse_sub_interpreter(const char* module_name);

// Registers the exception translators for the functions of the module being
// imported: an InvalidArgument becomes ValueError with its whole text.
void set_up_module();

}  // namespace orvane::bindings
