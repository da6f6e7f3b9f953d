/*
 * Registers gradient, hessian, jacobian and derivatives for functions of several variables, and
 * all of them build their options through array_options and read domain errors as NaN. gradient,
 * hessian and jacobian wrap f as a points function over x's length. jacobian first evaluates f at
 * x to learn how many values f returns, and builds a sized shape from that count. derivatives
 * instead wraps f as a scalar batch function and parses a direction.
 */
#include "pybind11.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "batch_bridge.hpp"
#include "differentiation/multivariate.hpp"
#include "precise_registration.hpp"
#include "vector_bridge.hpp"

namespace orvane::bindings {

namespace {

using PreciseDifferentiation::ArrayOptions;

// For example, vectorized = false gives {rtol, max_evaluations, 1, false}, and true gives
// vectorized_steps_per_batch steps per batch with the flag repeated in the last field.
ArrayOptions array_options(double rtol, std::int64_t max_evaluations, bool vectorized) {
    return {rtol, max_evaluations, vectorized ? vectorized_steps_per_batch : std::size_t{1}, vectorized};
}

}  // namespace

void register_precise_multivariate(py::module_& m) {
    m.def("gradient",
          [](const py::object& f, const std::vector<double>& x, double rtol, std::int64_t max_evaluations, bool vectorized) {
              const ArrayOptions options = array_options(rtol, max_evaluations, vectorized);
              // gradient and hessian pass the default ValueShape; only jacobian passes a shape
              // that carries a count of values.
              return with_points_function(f, x.size(), ValueShape{}, vectorized, DomainErrors::as_nan, [&](const PreciseDifferentiation::VectorFunction& g) {
                  return PreciseDifferentiation::gradient(g, x, options);
              });
          },
          py::arg("f"), py::arg("x"), py::arg("rtol"), py::arg("max_evaluations"), py::arg("vectorized"));
    m.def("hessian",
          [](const py::object& f, const std::vector<double>& x, double rtol, std::int64_t max_evaluations, bool vectorized) {
              const ArrayOptions options = array_options(rtol, max_evaluations, vectorized);
              return with_points_function(f, x.size(), ValueShape{}, vectorized, DomainErrors::as_nan, [&](const PreciseDifferentiation::VectorFunction& g) {
                  return PreciseDifferentiation::hessian(g, x, options);
              });
          },
          py::arg("f"), py::arg("x"), py::arg("rtol"), py::arg("max_evaluations"), py::arg("vectorized"));
    // f(x) first: the number of its values is the Jacobian's number of rows.
    m.def("jacobian",
          [](const py::object& f, const std::vector<double>& x, double rtol, std::int64_t max_evaluations, bool vectorized) {
              const ArrayOptions options = array_options(rtol, max_evaluations, vectorized);
              // The arguments are checked before f is first called at x.
              PreciseDifferentiation::check_arguments(x, options);
              // center is handed on to jacobian as well as used for the shape.
              const std::vector<double> center = values_at(f, x, vectorized);
              // If f returns three values, shape is {true, 3}.
              const ValueShape shape{true, center.size()};
              return with_points_function(f, x.size(), shape, vectorized, DomainErrors::as_nan, [&](const PreciseDifferentiation::VectorFunction& g) {
                  return PreciseDifferentiation::jacobian(g, x, center, options);
              });
          },
          py::arg("f"), py::arg("x"), py::arg("rtol"), py::arg("max_evaluations"), py::arg("vectorized"));
    m.def("derivatives",
          [](const py::object& f, const std::vector<double>& x, int n, const std::string& direction, double rtol,
             std::int64_t max_evaluations, bool vectorized) {
              const ArrayOptions options = array_options(rtol, max_evaluations, vectorized);
              const Direction side = parse_strict_direction(direction);
              // Unlike the other three, f is wrapped as a BatchFunction rather than a points
              // function of x's length, and the parsed direction is passed on.
              return with_batch_function(f, vectorized, DomainErrors::as_nan, [&](const BatchFunction& batch) {
                  return PreciseDifferentiation::derivatives(batch, x, n, side, options);
              });
          },
          py::arg("f"), py::arg("x"), py::arg("n"), py::arg("direction"), py::arg("rtol"), py::arg("max_evaluations"),
          py::arg("vectorized"));
}

}  // namespace orvane::bindings
