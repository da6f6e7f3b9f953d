// Do-nothing twins of four orvane entries: the same parameter names,
// defaults, C++ argument types and result type, and an empty body. What a
// call of one costs is what pybind11 spends on that signature alone (argument
// matching and conversion, building the result object), the floor under the
// fixed cost of the real entry. The callable is taken as a plain function
// object: wrapping it for evaluation is the real entry's cost, not the floor's.
//
// The submodule `evaluating` holds twins that also call f, each as many times
// as the real entry does for the identity at the benchmark's arguments, by a
// bare vectorcall with a new float and nothing else: the least an entry that
// evaluates can cost, since an evaluation inside a call costs more than one
// in CPython's own loop over prepared floats.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string_view>
#include <vector>

namespace py = pybind11;

namespace {

// Calls f `count` times at distinct points, reading each result as a float.
void evaluate(const py::function& f, double x, int count) {
    for (int i = 0; i < count; ++i) {
        PyObject* argument = PyFloat_FromDouble(x + i * 1e-3);
        PyObject* result = PyObject_Vectorcall(f.ptr(), &argument, 1, nullptr);
        Py_DECREF(argument);
        if (result == nullptr) {
            throw py::error_already_set();
        }
        const double value = PyFloat_AsDouble(result);
        Py_DECREF(result);
        if (value == -1.0 && PyErr_Occurred() != nullptr) {
            throw py::error_already_set();
        }
    }
}

struct LimitResult {
    double value = 0.0;
    bool exists = false;
    bool is_finite = false;
    double confidence = 0.0;
};

void define_evaluating(py::module_& m) {
    m.def(
        "first_derivative",
        [](const py::function& f, double x, double) {
            evaluate(f, x, 2);
            return 0.0;
        },
        py::arg("f"), py::arg("x"), py::arg("h") = 1e-06);
    m.def(
        "quad",
        [](const py::function& f, double a, double, double, int) {
            evaluate(f, a, 5);
            return 0.0;
        },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("tol") = 1e-08,
        py::arg("max_depth") = 50);
    m.def(
        "limit",
        [](const py::function& f, double x, std::string_view, double) {
            evaluate(f, x, 60);
            return LimitResult{};
        },
        py::arg("f"), py::arg("x"), py::arg("direction") = "both", py::arg("tol") = 1e-10);
    m.def(
        "taylor",
        [](const py::function& f, double a, int n, double) {
            evaluate(f, a, 55);
            return std::vector<double>(static_cast<std::size_t>(n));
        },
        py::arg("f"), py::arg("a"), py::arg("n") = 10, py::arg("h") = 0.001);
}

}  // namespace

PYBIND11_MODULE(dispatch_floor, m) {
    m.def(
        "first_derivative", [](const py::function&, double, double) { return 0.0; },
        py::arg("f"), py::arg("x"), py::arg("h") = 1e-06);
    m.def(
        "quad", [](const py::function&, double, double, double, int) { return 0.0; },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("tol") = 1e-08,
        py::arg("max_depth") = 50);

    py::class_<LimitResult>(m, "LimitResult")
        .def_readonly("value", &LimitResult::value)
        .def_readonly("exists", &LimitResult::exists)
        .def_readonly("is_finite", &LimitResult::is_finite)
        .def_readonly("confidence", &LimitResult::confidence);
    m.def(
        "limit",
        [](const py::function&, double, std::string_view, double) { return LimitResult{}; },
        py::arg("f"), py::arg("x"), py::arg("direction") = "both", py::arg("tol") = 1e-10);

    // The result is a list of n floats, as taylor's is.
    m.def(
        "taylor",
        [](const py::function&, double, int n, double) {
            return std::vector<double>(static_cast<std::size_t>(n));
        },
        py::arg("f"), py::arg("a"), py::arg("n") = 10, py::arg("h") = 0.001);

    py::module_ evaluating = m.def_submodule("evaluating");
    define_evaluating(evaluating);
}
