#include "differentiation/multivariate.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "differentiation/precise.hpp"
#include "errors.hpp"
#include "numerics/constants.hpp"

namespace orvane::PreciseDifferentiation {

namespace {

using numerics::inf;
using numerics::nan;

// Groups of derivatives whose points are kept at once in a batched call:
// enough for a vectorized f to be called with many points, few enough that
// their stored values stay small.
constexpr std::size_t groups_per_round = 4096;

// Directions move coordinate i by this many times the power of two at or
// below max(|x_i|, 1), so that the one-variable routine's first steps
// (half its scale) reach twice that far: on the test functions of Moré,
// Garbow and Hillstrom and on the one-variable set alike, wider first steps
// let the extrapolation gain more before rounding catches up, and cost a
// step or two more (bench/precise_multivariate.py).
constexpr double direction_reach = 4.0;

double direction_scale(double v) {
    return direction_reach * std::ldexp(1.0, std::ilogb(std::max(std::fabs(v), 1.0)));
}

// One derivative of a function of one variable cut from f: of x_i itself
// (s_i = 0), or of the distance t from x along s_i e_i (+ s_j e_j), at
// t = 0. The lanes of one group go the same way and share its points.
struct Lane {
    std::size_t group;
    int i;
    double si;
    int j;
    double sj;
    std::size_t component;
    double at;
    int order;
    Direction direction;

    static Lane along(std::size_t group, const std::vector<double>& x, std::size_t i, std::size_t component, int order) {
        return {group, static_cast<int>(i), direction_scale(x[i]), -1, 0.0, component, 0.0, order, Direction::both};
    }
    static Lane across(std::size_t group, const std::vector<double>& x, std::size_t i, std::size_t j) {
        return {group, static_cast<int>(i), direction_scale(x[i]), static_cast<int>(j), direction_scale(x[j]), 0, 0.0, 2,
                Direction::both};
    }
    static Lane at_point(std::size_t group, double x, int order, Direction direction) {
        return {group, 0, 0.0, -1, 0.0, 0, x, order, direction};
    }

    // The point of f at the lane's argument t.
    void point(const std::vector<double>& x, double t, double* out) const {
        std::copy(x.begin(), x.end(), out);
        out[i] = si == 0.0 ? t : x[static_cast<std::size_t>(i)] + t * si;
        if (j >= 0) {
            out[j] = x[static_cast<std::size_t>(j)] + t * sj;
        }
    }
};

std::uint64_t bits(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The values f took along one group's way, m per argument, keyed by the
// bits of the argument (0.0 and -0.0 stay apart). A lane run again asks
// for the same arguments in the same order, and the rows of a Jacobian's
// column mostly for those of the row before: the search starts after the
// last one found.
class Store {
public:
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

    // Shared: read by several lanes, or holding f(x) already.
    Store(std::size_t m, bool shared) : m_(m), shared_(shared) {}

    bool shared() const { return shared_; }

    std::size_t find(std::uint64_t key) {
        for (const auto& [first, last] : {std::pair{hint_, keys_.size()}, std::pair{std::size_t{0}, hint_}}) {
            for (std::size_t at = first; at < last; ++at) {
                if (keys_[at] == key) {
                    hint_ = at + 1;
                    return at;
                }
            }
        }
        return none;
    }

    std::size_t add(std::uint64_t key) {
        keys_.push_back(key);
        ready_.push_back(0);
        values_.resize(values_.size() + m_);
        return keys_.size() - 1;
    }

    void drop_last() {
        keys_.pop_back();
        ready_.pop_back();
        values_.resize(values_.size() - m_);
    }

    void set(std::size_t at, const double* values) {
        std::copy(values, values + m_, values_.begin() + static_cast<std::ptrdiff_t>(at * m_));
        ready_[at] = 1;
    }

    bool ready(std::size_t at) const { return ready_[at] != 0; }
    double value(std::size_t at, std::size_t component) const { return values_[at * m_ + component]; }

private:
    std::size_t m_;
    bool shared_;
    std::vector<std::uint64_t> keys_;
    std::vector<char> ready_;
    std::vector<double> values_;
    std::size_t hint_ = 0;
};

// Thrown from a derivative that needs points still queued in a batched
// call: it is run again, from the start, once they are evaluated.
struct Deferred {};
// Thrown when the points asked for would exceed max_evaluations.
struct OutOfBudget {};

class Evaluator {
public:
    Evaluator(const VectorFunction& f, const std::vector<double>& x, std::size_t m, std::int64_t max_evaluations,
              bool batched)
        : f_(f), x_(x), m_(m), max_evaluations_(max_evaluations), batched_(batched) {}

    std::size_t m() const { return m_; }
    std::int64_t evaluations() const { return evaluations_; }
    bool pending() const { return !queue_.empty(); }

    // Starts a lane's run; true afterwards if it was given zeros for
    // values still queued, and its result means nothing.
    void start_run() { guessed_ = false; }
    bool guessed() const { return guessed_; }

    // The lane's component of f at its arguments t, from the store or
    // evaluated now; batched, missing ones are queued and Deferred thrown.
    void values(Store& store, const Lane& lane, const double* t, std::size_t count, double* out) {
        if (!batched_ && !store.shared()) {
            // Nothing to share and nothing to run again: straight to f.
            if (evaluations_ + static_cast<std::int64_t>(count) > max_evaluations_) {
                throw OutOfBudget{};
            }
            const std::size_t n = x_.size();
            points_.resize(count * n);
            found_.resize(count * m_);
            for (std::size_t c = 0; c < count; ++c) {
                lane.point(x_, t[c], points_.data() + c * n);
            }
            f_(points_.data(), found_.data(), count);
            evaluations_ += static_cast<std::int64_t>(count);
            for (std::size_t c = 0; c < count; ++c) {
                out[c] = found_[c * m_ + lane.component];
            }
            return;
        }
        slots_.clear();
        const std::size_t queued_before = queue_.size();
        bool missing = false;
        for (std::size_t c = 0; c < count; ++c) {
            const std::uint64_t key = bits(t[c]);
            std::size_t at = store.find(key);
            if (at == Store::none) {
                at = store.add(key);
                queue_.push_back({&store, at, &lane, t[c]});
            }
            missing = missing || !store.ready(at);
            slots_.push_back(at);
        }
        if (missing) {
            // After zeros were given, the lane asks for points of a run thrown away.
            const bool wasted = batched_ && guessed_;
            if (wasted || evaluations_ + static_cast<std::int64_t>(queue_.size()) > max_evaluations_) {
                while (queue_.size() > queued_before) {
                    queue_.back().store->drop_last();
                    queue_.pop_back();
                }
                if (wasted) {
                    throw Deferred{};
                }
                throw OutOfBudget{};
            }
            if (batched_) {
                // The first miss of a run is answered with zeros, on which the
                // one-variable routine stops within the steps it already asked
                // for: the run ends without unwinding (which costs more than the
                // run), and is thrown away.
                guessed_ = true;
                std::fill(out, out + count, 0.0);
                return;
            }
            flush();
        }
        for (std::size_t c = 0; c < count; ++c) {
            out[c] = store.value(slots_[c], lane.component);
        }
    }

    // f(x), evaluated now.
    std::vector<double> at_x() {
        std::vector<double> values(m_);
        f_(x_.data(), values.data(), 1);
        ++evaluations_;
        return values;
    }

    // Evaluates every queued point in one call of f.
    void flush() {
        const std::size_t n = x_.size();
        points_.resize(queue_.size() * n);
        for (std::size_t q = 0; q < queue_.size(); ++q) {
            queue_[q].lane->point(x_, queue_[q].t, points_.data() + q * n);
        }
        found_.resize(queue_.size() * m_);
        f_(points_.data(), found_.data(), queue_.size());
        evaluations_ += static_cast<std::int64_t>(queue_.size());
        for (std::size_t q = 0; q < queue_.size(); ++q) {
            queue_[q].store->set(queue_[q].at, found_.data() + q * m_);
        }
        queue_.clear();
    }

private:
    struct Queued {
        Store* store;
        std::size_t at;
        const Lane* lane;
        double t;
    };

    const VectorFunction& f_;
    const std::vector<double>& x_;
    std::size_t m_;
    std::int64_t max_evaluations_;
    bool batched_;
    bool guessed_ = false;
    std::int64_t evaluations_ = 0;
    std::vector<Queued> queue_;
    std::vector<std::size_t> slots_;
    std::vector<double> points_;
    std::vector<double> found_;
};

// The lane's derivative; along one coordinate, per unit of that
// coordinate (s_i is a power of two: the scaling is exact).
Estimate run_lane(Evaluator& evaluator, Store& store, const Lane& lane, const Options& options) {
    const BatchFunction along = [&](const double* t, double* values, std::size_t count) {
        evaluator.values(store, lane, t, count, values);
    };
    Estimate estimate = derivative(along, lane.at, lane.order, lane.direction, options);
    if (lane.si != 0.0 && lane.j < 0) {
        const double unit = std::pow(lane.si, lane.order);
        estimate.value /= unit;
        estimate.error /= unit;
    }
    return estimate;
}

// Runs every lane, a round of groups at a time: unbatched, each lane runs
// once, evaluating as it goes; batched, the lanes of a round run again and
// again, their missing points evaluated in one call between passes.
// `seed`, when given, is f(x), put in every group's store.
std::vector<Estimate> run_lanes(Evaluator& evaluator, const std::vector<Lane>& lanes, std::size_t groups,
                                const std::optional<std::vector<double>>& seed, const ArrayOptions& options,
                                std::int64_t per_lane) {
    const std::size_t lanes_per_group = lanes.size() / groups;
    const Options one{options.rtol, std::max<std::int64_t>(1, per_lane), options.steps_per_batch};
    std::vector<std::optional<Estimate>> results(lanes.size());
    const std::size_t per_round = options.batched ? groups_per_round : 1;
    std::size_t first_lane = 0;
    for (std::size_t first_group = 0; first_group < groups; first_group += per_round) {
        const std::size_t end_group = std::min(groups, first_group + per_round);
        std::vector<Store> stores;
        for (std::size_t g = first_group; g < end_group; ++g) {
            stores.emplace_back(evaluator.m(), seed || lanes_per_group > 1);
        }
        if (seed) {
            // x itself, at t = 0 on every way from it.
            for (Store& store : stores) {
                store.set(store.add(bits(0.0)), seed->data());
            }
        }
        std::size_t end_lane = first_lane;
        while (end_lane < lanes.size() && lanes[end_lane].group < end_group) {
            ++end_lane;
        }
        for (;;) {
            for (std::size_t l = first_lane; l < end_lane; ++l) {
                if (results[l]) {
                    continue;
                }
                try {
                    evaluator.start_run();
                    const Estimate estimate = run_lane(evaluator, stores[lanes[l].group - first_group], lanes[l], one);
                    if (!evaluator.guessed()) {
                        results[l] = estimate;
                    }
                } catch (const Deferred&) {
                } catch (const OutOfBudget&) {
                    results[l] = Estimate{nan, inf, 0, Shortfall::budget};
                }
            }
            if (!evaluator.pending()) {
                break;
            }
            evaluator.flush();
        }
        first_lane = end_lane;
    }
    std::vector<Estimate> estimates;
    estimates.reserve(results.size());
    for (const auto& result : results) {
        estimates.push_back(*result);
    }
    return estimates;
}

// Entries meet rtol against the largest magnitude of their block (entries
// [b * size, (b + 1) * size)).
void judge(ArrayEstimate& result, std::size_t block_size, double rtol) {
    for (std::size_t first = 0; first < result.value.size(); first += block_size) {
        double scale = 0.0;
        for (std::size_t e = first; e < first + block_size; ++e) {
            if (std::isfinite(result.value[e])) {
                scale = std::max(scale, std::fabs(result.value[e]));
            }
        }
        for (std::size_t e = first; e < first + block_size; ++e) {
            Shortfall& shortfall = result.shortfall[e];
            const bool incomplete = shortfall == Shortfall::budget || shortfall == Shortfall::not_a_number;
            if (!incomplete && result.error[e] <= rtol * std::max(std::fabs(result.value[e]), scale)) {
                shortfall = Shortfall::none;
            } else if (shortfall == Shortfall::none) {
                shortfall = Shortfall::roundoff;
            }
        }
    }
}

ArrayEstimate from_lanes(const std::vector<Estimate>& estimates, std::int64_t evaluations) {
    ArrayEstimate result;
    for (const Estimate& e : estimates) {
        result.value.push_back(e.value);
        result.error.push_back(e.error);
        result.shortfall.push_back(e.shortfall);
    }
    result.evaluations = evaluations;
    return result;
}


}  // namespace

void check_arguments(const std::vector<double>& x, const ArrayOptions& options) {
    if (x.empty()) {
        throw InvalidArgument("x must hold at least one point");
    }
    if (!std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); })) {
        throw InvalidArgument("x must be finite");
    }
    if (!(options.rtol >= 0.0) || !std::isfinite(options.rtol)) {
        throw InvalidArgument("rtol must be a finite number >= 0");
    }
    if (options.max_evaluations < 1) {
        throw InvalidArgument("max_evaluations must be at least 1");
    }
}

ArrayEstimate gradient(const VectorFunction& f, const std::vector<double>& x, const ArrayOptions& options) {
    check_arguments(x, options);
    const std::size_t n = x.size();
    Evaluator evaluator(f, x, 1, options.max_evaluations, options.batched);
    std::vector<Lane> lanes;
    for (std::size_t i = 0; i < n; ++i) {
        lanes.push_back(Lane::along(i, x, i, 0, 1));
    }
    const std::int64_t per_lane = options.max_evaluations / static_cast<std::int64_t>(n);
    const std::vector<Estimate> d = run_lanes(evaluator, lanes, n, std::nullopt, options, per_lane);
    ArrayEstimate result = from_lanes(d, evaluator.evaluations());
    judge(result, n, options.rtol);
    return result;
}

ArrayEstimate jacobian(const VectorFunction& f, const std::vector<double>& x, const std::vector<double>& center,
                       const ArrayOptions& options) {
    check_arguments(x, options);
    if (center.empty()) {
        throw InvalidArgument("f must return at least one value");
    }
    const std::size_t m = center.size();
    const std::size_t n = x.size();
    // f(x) counts: the caller spent it learning m.
    const std::int64_t left = options.max_evaluations - 1;
    Evaluator evaluator(f, x, m, left, options.batched);
    std::vector<Lane> lanes;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < m; ++k) {
            lanes.push_back(Lane::along(i, x, i, k, 1));
        }
    }
    // The m rows of a column ask for the same points: each may spend the column's share.
    const std::int64_t per_lane = left / static_cast<std::int64_t>(n);
    const std::vector<Estimate> columns = run_lanes(evaluator, lanes, n, center, options, per_lane);
    ArrayEstimate result;
    result.value.resize(m * n);
    result.error.resize(m * n);
    result.shortfall.resize(m * n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < m; ++k) {
            const Estimate& e = columns[i * m + k];
            result.value[k * n + i] = e.value;
            result.error[k * n + i] = e.error;
            result.shortfall[k * n + i] = e.shortfall;
        }
    }
    result.evaluations = evaluator.evaluations() + 1;
    judge(result, n, options.rtol);
    return result;
}

ArrayEstimate hessian(const VectorFunction& f, const std::vector<double>& x, const ArrayOptions& options) {
    check_arguments(x, options);
    const std::size_t n = x.size();
    Evaluator evaluator(f, x, 1, options.max_evaluations, options.batched);
    // f(x) first: every second difference uses it.
    const std::vector<double> center = evaluator.at_x();
    std::vector<Lane> lanes;
    for (std::size_t i = 0; i < n; ++i) {
        lanes.push_back(Lane::along(i, x, i, 0, 2));
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            lanes.push_back(Lane::across(lanes.size(), x, i, j));
        }
    }
    const std::int64_t per_lane = (options.max_evaluations - 1) / static_cast<std::int64_t>(lanes.size());
    const std::vector<Estimate> d = run_lanes(evaluator, lanes, lanes.size(), center, options, per_lane);
    ArrayEstimate result;
    result.value.resize(n * n);
    result.error.resize(n * n);
    result.shortfall.resize(n * n);
    const auto put = [&](std::size_t i, std::size_t j, double value, double error, Shortfall shortfall) {
        for (const std::size_t e : {i * n + j, j * n + i}) {
            result.value[e] = value;
            result.error[e] = error;
            result.shortfall[e] = shortfall;
        }
    };
    for (std::size_t i = 0; i < n; ++i) {
        put(i, i, d[i].value, d[i].error, d[i].shortfall);
    }
    for (std::size_t l = n; l < lanes.size(); ++l) {
        const Lane& lane = lanes[l];
        const auto i = static_cast<std::size_t>(lane.i);
        const auto j = static_cast<std::size_t>(lane.j);
        const double si2 = lane.si * lane.si;
        const double sj2 = lane.sj * lane.sj;
        const double twice = 2.0 * lane.si * lane.sj;
        const double value = (d[l].value - si2 * d[i].value - sj2 * d[j].value) / twice;
        const double error = (d[l].error + si2 * d[i].error + sj2 * d[j].error) / twice;
        Shortfall shortfall = Shortfall::none;
        for (const Shortfall s : {d[l].shortfall, d[i].shortfall, d[j].shortfall}) {
            shortfall = shortfall == Shortfall::none ? s : shortfall;
        }
        put(i, j, value, error, shortfall);
    }
    result.evaluations = evaluator.evaluations();
    judge(result, n * n, options.rtol);
    return result;
}

ArrayEstimate derivatives(const BatchFunction& f, const std::vector<double>& x, int order, Direction direction,
                          const ArrayOptions& options) {
    check_arguments(x, options);
    if (order < 0 || order > max_order) {
        throw InvalidArgument("n must be an integer from 0 to " + std::to_string(max_order));
    }
    // f as a function of one coordinate: a point is its value.
    const std::vector<double> origin{0.0};
    Evaluator evaluator(f, origin, 1, options.max_evaluations, options.batched);
    std::vector<Lane> lanes;
    for (std::size_t p = 0; p < x.size(); ++p) {
        lanes.push_back(Lane::at_point(p, x[p], order, direction));
    }
    const std::int64_t per_lane = options.max_evaluations / static_cast<std::int64_t>(x.size());
    const std::vector<Estimate> d = run_lanes(evaluator, lanes, x.size(), std::nullopt, options, per_lane);
    ArrayEstimate result = from_lanes(d, evaluator.evaluations());
    judge(result, 1, options.rtol);
    return result;
}

}  // namespace orvane::PreciseDifferentiation
