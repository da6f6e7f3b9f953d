#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane.hpp"

// Wraps a function of one double and records every point it is called at,
// as the fixed routines call it (real) or as the precise ones do (batch).
struct Recorder {
    std::function<double(double)> f;
    std::vector<double> points;

    orvane::RealFunction real() {
        return [this](double x) {
            points.push_back(x);
            return f(x);
        };
    }

    orvane::BatchFunction batch() {
        return [this](const double* x, double* y, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) {
                points.push_back(x[i]);
                y[i] = f(x[i]);
            }
        };
    }
};

// A call with an argument its routine refuses, and the message it gives.
template <class Function>
struct Refusal {
    const char* call;
    std::function<void(const Function&)> run;
    std::string message;
};

// Each call throws InvalidArgument with its message before evaluating f.
template <class Function, std::size_t N>
void expect_refused_before_evaluation(const Refusal<Function> (&refusals)[N], Function (Recorder::*as)()) {
    for (const Refusal<Function>& refusal : refusals) {
        Recorder identity{[](double x) { return x; }, {}};
        try {
            refusal.run((identity.*as)());
            ADD_FAILURE() << refusal.call << " did not throw";
        } catch (const orvane::InvalidArgument& error) {
            EXPECT_EQ(error.text(), refusal.message) << refusal.call;
        }
        EXPECT_TRUE(identity.points.empty()) << refusal.call;
    }
}
