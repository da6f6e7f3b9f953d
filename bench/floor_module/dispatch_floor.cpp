// Do-nothing twins of four orvane entries: the same parameter names,
// defaults, C++ argument types and result type, and an empty body. What a
// call of one costs is what pybind11 spends on that signature alone (argument
// matching and conversion, building the result object), the floor under the
// fixed cost of the real entry. The callable is taken as a plain function
// object: wrapping it for evaluation is the real entry's cost, not the floor's.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string_view>
#include <vector>

namespace py = pybind11;

namespace {

struct LimitResult {
    double value = 0.0;
    bool exists = false;
    bool is_finite = false;
    double confidence = 0.0;
};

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
}
