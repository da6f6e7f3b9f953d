#pragma once

// The user's function as the precise routines see it: a BatchFunction.
// A Python callable is called point by point through the same
// PythonCallable as the fixed module's; a vectorized one gets each step's
// points as one NumPy array; a compiled one is called through its pointer
// with the interpreter lock released, so that threads run side by side.

#include "pybind11.hpp"

#include <pybind11/numpy.h>

#include <complex>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "batch_function.hpp"

namespace orvane::bindings {

// What a routine that probes the edge of f's domain makes of an
// evaluation that raises ValueError, ZeroDivisionError or OverflowError (as
// math.log(-1), 1 / 0.0 and math.exp(1000) do): the error, or a NaN value
// that tells the routine to step back.
enum class DomainErrors { raise, as_nan };

// True when the Python error being handled is one of those.
bool is_domain_error(const py::error_already_set& error);

// With analytic=True f is called at complex points: a plain f with a Python
// complex, a vectorized one with a complex128 array. Its results may be any
// numbers (complex() takes them). A TypeError from f means it does not take
// complex arguments (math.exp) and is raised as such; a compiled f, whose C
// signature is real, is refused before any call. Domain errors (cmath.log(0))
// give NaN, which tells the routine to shrink its circle.
class ComplexPointwiseBatch {
public:
    explicit ComplexPointwiseBatch(py::object callable) : callable_(std::move(callable)) {}

    void operator()(const std::complex<double>* points, std::complex<double>* values, std::size_t count) const;

private:
    py::object callable_;
    mutable SignalClock signals_{64};
};

class ComplexVectorizedBatch {
public:
    explicit ComplexVectorizedBatch(py::object callable) : callable_(std::move(callable)) {}

    void operator()(const std::complex<double>* points, std::complex<double>* values, std::size_t count) const;

private:
    py::object callable_;
};

// A compiled function runs without the interpreter lock; when a look for
// Ctrl-C is due, the lock is taken back just long enough for it.
class CompiledBatch {
public:
    explicit CompiledBatch(CFunctionPointer function) : function_(function) {}

    void operator()(const double* points, double* values, std::size_t count) const;

private:
    CFunctionPointer function_;
    mutable SignalClock signals_{compiled_signal_interval};
};

class VectorizedBatch {
public:
    VectorizedBatch(py::object callable, DomainErrors domain_errors)
        : callable_(std::move(callable)), domain_errors_(domain_errors) {}

    void operator()(const double* points, double* values, std::size_t count) const;

private:
    py::object callable_;
    DomainErrors domain_errors_;
};

[[noreturn]] void throw_type_error_not_callable(py::handle f);

// f's result as a C-contiguous array of doubles, of its own shape: TypeError
// "f must return a real number, not ..." unless it holds real numbers only;
// an interrupt raised while NumPy converts it reaches the caller.
py::array_t<double> real_array(const py::object& result);
// The precise tier's TypeError for a result of f that is no real number,
// naming what f returned (the fixed module raises the NonRealResult itself).
[[noreturn]] void throw_type_error_for(const NonRealResult& refused);

// Calls routine(batch) with f made into a BatchFunction, and returns what
// it returns. f is tested before anything is evaluated.
template <class Routine>
auto with_batch_function(const py::object& f, bool vectorized, DomainErrors domain_errors, Routine&& routine) {
    if (PyCallable_Check(f.ptr()) == 0) {
        throw_type_error_not_callable(f);
    }
    if (vectorized) {
        const VectorizedBatch batch(f, domain_errors);
        return routine(BatchFunction(std::cref(batch)));
    }
    auto route = route_of(f);
    if (const auto& compiled = route.compiled) {
        if (compiled->points_nowhere()) {
            throw py::type_error("f is a ctypes function with a null pointer");
        }
        const CompiledBatch batch(compiled->function());
        py::gil_scoped_release released;
        return routine(BatchFunction(std::cref(batch)));
    }
    const PythonCallable callable(std::move(route.python));
    // With DomainErrors::as_nan a result that is not a real number (the complex (-8.0) ** (1/3)
    // gives) is undefined there too; but an f that never returns one is refused.
    std::optional<NonRealResult> refused;
    bool answered = false;
    const auto pointwise = [&](const double* points, double* values, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            try {
                values[i] = callable(points[i]);
                answered = true;
            } catch (const py::error_already_set& error) {
                if (domain_errors == DomainErrors::raise || !is_domain_error(error)) {
                    throw;
                }
                values[i] = std::numeric_limits<double>::quiet_NaN();
            } catch (const NonRealResult& error) {
                if (domain_errors == DomainErrors::raise) {
                    throw;
                }
                if (!refused) {
                    refused.emplace(error);
                }
                values[i] = std::numeric_limits<double>::quiet_NaN();
            }
        }
    };
    try {
        auto result = routine(BatchFunction(pointwise));
        if (refused && !answered) {
            throw_type_error_for(*refused);
        }
        return result;
    } catch (const NonRealResult& error) {
        throw_type_error_for(error);
    }
}

// Calls routine(batch) with f made into a ComplexBatchFunction.
template <class Routine>
auto with_complex_batch_function(const py::object& f, bool vectorized, Routine&& routine) {
    if (PyCallable_Check(f.ptr()) == 0) {
        throw_type_error_not_callable(f);
    }
    if (vectorized) {
        const ComplexVectorizedBatch batch(f);
        return routine(ComplexBatchFunction(std::cref(batch)));
    }
    auto route = route_of(f);
    if (route.compiled) {
        throw py::type_error("analytic=True needs f to accept complex arguments; a compiled double(double) "
                             "function does not");
    }
    const ComplexPointwiseBatch batch(std::move(route.python));
    return routine(ComplexBatchFunction(std::cref(batch)));
}

}  // namespace orvane::bindings
