/*
 * Registers three weighted integrals. Each wraps f as a real batch function that raises on domain
 * errors rather than turning them into NaN. fourier_integral adds a cos or sin weight with
 * frequency omega, principal_value adds a point c, and periodic_integral adds a period.
 */
#include "pybind11.hpp"

#include <string>

#include "batch_bridge.hpp"
#include "errors.hpp"
#include "integration/precise_weighted.hpp"
#include "precise_registration.hpp"

namespace orvane::bindings {

namespace {

// The match is exact and case-sensitive, so 'Cos' or 'cosine' throws InvalidArgument.
PreciseIntegration::Oscillation oscillation(const std::string& name) {
    if (name == "cos") {
        return PreciseIntegration::Oscillation::cos;
    }
    if (name == "sin") {
        return PreciseIntegration::Oscillation::sin;
    }
    throw InvalidArgument("the oscillating weight must be 'cos' or 'sin'");
}

}  // namespace

void register_precise_weighted(py::module_& m) {
    m.def("fourier_integral",
          [](const py::object& f, double a, double b, const std::string& kind, double omega, double rtol, double atol,
             std::int64_t max_evaluations, bool vectorized) {
              const PreciseIntegration::Options options{rtol, atol, max_evaluations};
              // The weight name is parsed before with_batch_function runs, so an unknown kind
              // fails without wrapping or calling f.
              const PreciseIntegration::Oscillation weight = oscillation(kind);
              return with_batch_function(f, vectorized, DomainErrors::raise, [&](const BatchFunction& batch) {
                      return PreciseIntegration::fourier_integral(batch, a, b, weight, omega, options);
                  });
          },
          py::arg("f"), py::arg("a"), py::arg("b"), py::arg("kind"), py::arg("omega"), py::arg("rtol"),
          py::arg("atol"), py::arg("max_evaluations"), py::arg("vectorized"));
    m.def("principal_value",
          [](const py::object& f, double a, double b, double c, double rtol, double atol,
             std::int64_t max_evaluations, bool vectorized) {
              const PreciseIntegration::Options options{rtol, atol, max_evaluations};
              return with_batch_function(f, vectorized, DomainErrors::raise, [&](const BatchFunction& batch) {
                      // c is passed through unchecked against a and b; any such rule is left to
                      // PreciseIntegration::principal_value.
                      return PreciseIntegration::principal_value(batch, a, b, c, options);
                  });
          },
          py::arg("f"), py::arg("a"), py::arg("b"), py::arg("c"), py::arg("rtol"), py::arg("atol"),
          py::arg("max_evaluations"), py::arg("vectorized"));
    m.def("periodic_integral",
          [](const py::object& f, double a, double b, double period, double rtol, double atol,
             std::int64_t max_evaluations, bool vectorized) {
              const PreciseIntegration::Options options{rtol, atol, max_evaluations};
              return with_batch_function(f, vectorized, DomainErrors::raise, [&](const BatchFunction& batch) {
                      // The period is passed through as given, with no check here that it is
                      // positive or fits within b minus a.
                      return PreciseIntegration::periodic_integral(batch, a, b, period, options);
                  });
          },
          py::arg("f"), py::arg("a"), py::arg("b"), py::arg("period"), py::arg("rtol"), py::arg("atol"),
          py::arg("max_evaluations"), py::arg("vectorized"));
}

}  // namespace orvane::bindings
