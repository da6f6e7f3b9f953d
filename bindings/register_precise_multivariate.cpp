#include "pybind11.hpp"

#include <pybind11/numpy.h>

#include <cstdint>
#include <string>
#include <vector>

#include "batch_bridge.hpp"
#include "differentiation/multivariate.hpp"
#include "precise_registration.hpp"
#include "vector_bridge.hpp"

namespace orvane::bindings {

namespace {

using PreciseDifferentiation::ArrayEstimate;
using PreciseDifferentiation::ArrayOptions;

ArrayOptions array_options(double rtol, std::int64_t max_evaluations, bool vectorized) {
    return {rtol, max_evaluations, vectorized ? vectorized_steps_per_batch : std::size_t{1}, vectorized};
}

// (value, error, evaluations, shortfalls): flat float64 arrays, and None or
// a shortfall's name per entry.
py::tuple array_estimate_tuple(const ArrayEstimate& estimate) {
    py::list shortfalls;
    for (const Shortfall shortfall : estimate.shortfall) {
        shortfalls.append(shortfall_name(shortfall));
    }
    // The shape as a container: array_t's count constructor gives a zero stride.
    const std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(estimate.value.size())};
    return py::make_tuple(py::array_t<double>(shape, estimate.value.data()),
                          py::array_t<double>(shape, estimate.error.data()), estimate.evaluations, shortfalls);
}

template <class Routine>
py::tuple of_points_function(const py::object& f, const std::vector<double>& x, ValueShape shape, bool vectorized,
                             Routine&& routine) {
    return array_estimate_tuple(with_points_function(f, x.size(), shape, vectorized, DomainErrors::as_nan, routine));
}

}  // namespace

void register_precise_multivariate(py::module_& m) {
    m.def("gradient",
          [](const py::object& f, const std::vector<double>& x, double rtol, std::int64_t max_evaluations, bool vectorized) {
              const ArrayOptions options = array_options(rtol, max_evaluations, vectorized);
              return of_points_function(f, x, {}, vectorized, [&](const PreciseDifferentiation::VectorFunction& g) {
                  return PreciseDifferentiation::gradient(g, x, options);
              });
          },
          py::arg("f"), py::arg("x"), py::arg("rtol"), py::arg("max_evaluations"), py::arg("vectorized"));
    m.def("hessian",
          [](const py::object& f, const std::vector<double>& x, double rtol, std::int64_t max_evaluations, bool vectorized) {
              const ArrayOptions options = array_options(rtol, max_evaluations, vectorized);
              return of_points_function(f, x, {}, vectorized, [&](const PreciseDifferentiation::VectorFunction& g) {
                  return PreciseDifferentiation::hessian(g, x, options);
              });
          },
          py::arg("f"), py::arg("x"), py::arg("rtol"), py::arg("max_evaluations"), py::arg("vectorized"));
    // f(x) first: the number of its values is the Jacobian's number of rows.
    m.def("jacobian",
          [](const py::object& f, const std::vector<double>& x, double rtol, std::int64_t max_evaluations, bool vectorized) {
              const ArrayOptions options = array_options(rtol, max_evaluations, vectorized);
              const std::vector<double> center = values_at(f, x, vectorized);
              const ValueShape shape{true, center.size()};
              return of_points_function(f, x, shape, vectorized, [&](const PreciseDifferentiation::VectorFunction& g) {
                  return PreciseDifferentiation::jacobian(g, x, center, options);
              });
          },
          py::arg("f"), py::arg("x"), py::arg("rtol"), py::arg("max_evaluations"), py::arg("vectorized"));
    m.def("derivatives",
          [](const py::object& f, const std::vector<double>& x, int n, const std::string& direction, double rtol,
             std::int64_t max_evaluations, bool vectorized) {
              const ArrayOptions options = array_options(rtol, max_evaluations, vectorized);
              const Direction side = parse_strict_direction(direction);
              return array_estimate_tuple(with_batch_function(f, vectorized, DomainErrors::as_nan, [&](const BatchFunction& batch) {
                  return PreciseDifferentiation::derivatives(batch, x, n, side, options);
              }));
          },
          py::arg("f"), py::arg("x"), py::arg("n"), py::arg("direction"), py::arg("rtol"), py::arg("max_evaluations"),
          py::arg("vectorized"));
}

}  // namespace orvane::bindings
