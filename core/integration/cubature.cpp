#include "integration/cubature.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "errors.hpp"
#include "integration/cubature_lattice.hpp"
#include "integration/cubature_region.hpp"
#include "integration/gauss_kronrod_15.hpp"
#include "integration/genz_malik.hpp"
#include "integration/precise.hpp"
#include "numerics/constants.hpp"

namespace orvane::PreciseCubature {

namespace {

using numerics::eps;
constexpr double infinity = numerics::inf;
constexpr double not_a_number = numerics::nan;

// Up to this dimension the product of the 15-point Gauss-Kronrod rule is the rule (15^d
// points a box); beyond, its cost outgrows the Genz-Malik pair's.
constexpr std::size_t largest_product_dimension = 3;

// Up to this dimension the Genz-Malik pair (2^d + 2d^2 + 2d + 1 points a box); beyond,
// shifted lattice rules, whose cost does not grow with d.
constexpr std::size_t largest_rule_dimension = 10;

// Points evaluated in one batch at most (a step halves fewer boxes beyond).
constexpr std::size_t largest_batch = std::size_t{1} << 16;

// The error's constants (see the header): below ratio 1 the box counts as
// resolved and its error is N1 times this multiple of the ratio, at most N1.
constexpr double resolved_ratio_factor = 4.0;

struct Box {
    std::vector<double> centre;  // in the unit cube's coordinates t
    std::vector<double> half;    // half-widths
    double value = 0.0;
    double error = 0.0;
    double magnitude = 0.0;  // the integral of |f| by the degree-7 weights' absolute values
    std::size_t axis = 0;    // where to halve it
};

struct Entry {
    double error;
    std::size_t index;
};

bool operator<(const Entry& left, const Entry& right) { return left.error < right.error; }

// The Genz-Malik points on [-1, 1]^d in the order they are evaluated: the
// centre; for each axis -lambda2, +lambda2, -lambda3, +lambda3; for each
// pair of axes i < j the four signs of (lambda4, lambda4), i's slowest;
// the corners, axis k's sign from bit k of the corner's index.
std::vector<double> genz_malik_offsets(std::size_t d) {
    namespace gm = genz_malik;
    std::vector<double> offsets(gm::points(d) * d, 0.0);
    std::size_t p = 1;
    for (std::size_t i = 0; i < d; ++i) {
        for (double step : {-gm::lambda2, gm::lambda2, -gm::lambda3, gm::lambda3}) {
            offsets[p++ * d + i] = step;
        }
    }
    for (std::size_t i = 0; i < d; ++i) {
        for (std::size_t j = i + 1; j < d; ++j) {
            for (double first : {-gm::lambda4, gm::lambda4}) {
                for (double second : {-gm::lambda4, gm::lambda4}) {
                    offsets[p * d + i] = first;
                    offsets[p * d + j] = second;
                    ++p;
                }
            }
        }
    }
    for (std::size_t corner = 0; corner < (std::size_t{1} << d); ++corner) {
        for (std::size_t k = 0; k < d; ++k) {
            offsets[p * d + k] = ((corner >> k) & 1U) != 0 ? gm::lambda5 : -gm::lambda5;
        }
        ++p;
    }
    return offsets;
}

// The 15-point Gauss-Kronrod pair on [-1, 1] for the product rule: its nodes in increasing
// order with their Kronrod and Gauss weights (0 off the Gauss nodes).
struct ProductAxis {
    std::array<double, 15> nodes{};
    std::array<double, 15> kronrod{};
    std::array<double, 15> gauss{};
};

ProductAxis product_axis() {
    namespace gk = PreciseIntegration::gauss_kronrod_15;
    ProductAxis axis;
    for (std::size_t k = 0; k <= 7; ++k) {
        axis.nodes[k] = -gk::nodes[k];
        axis.nodes[14 - k] = gk::nodes[k];
        axis.kronrod[k] = axis.kronrod[14 - k] = gk::kronrod_weights[k];
        // The odd positions, counted from the outermost node, are the Gauss nodes.
        axis.gauss[k] = axis.gauss[14 - k] = k % 2 == 1 ? gk::gauss_weights[k / 2] : 0.0;
    }
    return axis;
}

std::size_t power(std::size_t base, std::size_t d) {
    std::size_t size = 1;
    for (std::size_t k = 0; k < d; ++k) {
        size *= base;
    }
    return size;
}

// The product rule's weights at each of its points (in product_offsets' order): Kronrod's
// and Gauss's, and for each axis k, Kronrod's in the others times Kronrod minus Gauss in k.
struct ProductWeights {
    std::vector<double> kronrod;
    std::vector<double> gauss;
    std::vector<double> difference;  // axis k, point p at k * size + p
};

ProductWeights product_weights(const ProductAxis& axis, std::size_t d) {
    const std::size_t m = axis.nodes.size();
    const std::size_t size = power(m, d);
    ProductWeights weights{std::vector<double>(size, 1.0), std::vector<double>(size, 1.0),
                           std::vector<double>(size * d)};
    std::vector<std::size_t> index(d);
    for (std::size_t p = 0; p < size; ++p) {
        std::size_t rest = p;
        for (std::size_t k = d; k-- > 0;) {
            index[k] = rest % m;
            rest /= m;
        }
        for (std::size_t k = 0; k < d; ++k) {
            weights.kronrod[p] *= axis.kronrod[index[k]];
            weights.gauss[p] *= axis.gauss[index[k]];
        }
        for (std::size_t k = 0; k < d; ++k) {
            weights.difference[k * size + p] =
                weights.kronrod[p] * (1.0 - axis.gauss[index[k]] / axis.kronrod[index[k]]);
        }
    }
    return weights;
}

// The product rule's points on [-1, 1]^d, the first axis's node changing slowest.
std::vector<double> product_offsets(const ProductAxis& axis, std::size_t d) {
    const std::size_t m = axis.nodes.size();
    const std::size_t size = power(m, d);
    std::vector<double> offsets(size * d);
    for (std::size_t p = 0; p < size; ++p) {
        std::size_t rest = p;
        for (std::size_t k = d; k-- > 0;) {
            offsets[p * d + k] = axis.nodes[rest % m];
            rest /= m;
        }
    }
    return offsets;
}

// A rule's points on [-1, 1]^d and what applying it takes, built once per dimension.
struct Rule {
    std::size_t size = 0;            // points
    std::vector<double> offsets;     // point p, axis k at p * d + k
    std::vector<double> nodes;       // the distinct offsets along an axis
    std::vector<std::uint8_t> node;  // offsets[p * d + k] is nodes[node[p * d + k]]
    ProductWeights product;          // for the Gauss-Kronrod product
};

Rule make_rule(std::size_t d) {
    Rule rule;
    const bool product = d <= largest_product_dimension;
    rule.offsets = product ? product_offsets(product_axis(), d) : genz_malik_offsets(d);
    rule.size = rule.offsets.size() / d;
    if (product) {
        rule.product = product_weights(product_axis(), d);
    }
    for (double offset : rule.offsets) {
        auto found = std::find(rule.nodes.begin(), rule.nodes.end(), offset);
        if (found == rule.nodes.end()) {
            found = rule.nodes.insert(found, offset);
        }
        rule.node.push_back(static_cast<std::uint8_t>(found - rule.nodes.begin()));
    }
    return rule;
}

const Rule& rule_of(std::size_t d) {
    static const std::vector<Rule> rules = [] {
        std::vector<Rule> made(largest_rule_dimension + 1);
        for (std::size_t k = 2; k <= largest_rule_dimension; ++k) {
            made[k] = make_rule(k);
        }
        return made;
    }();
    return rules[d];
}

class Integrator {
public:
    Integrator(const VectorBatchFunction& f, Region& region, std::size_t d, const Options& options)
        : f_(f), region_(region), separable_(region.separable()), d_(d), options_(options),
          product_(d <= largest_product_dimension), rule_(rule_of(d)), w7_(genz_malik::degree7(d)),
          w5_(genz_malik::degree5(d)), w3_(genz_malik::degree3(d)) {}

    Estimate run();

private:
    // Maps the rule's points on the box into the batch.
    void stage(const std::vector<double>& centre, const std::vector<double>& half);
    // Evaluates the staged points in one call and applies the rule to each
    // staged box, in order, into fresh_; false when a limit was NaN.
    bool evaluate_staged();
    Box apply_genz_malik(Box box, const double* g) const;
    Box apply_product_rule(Box box, const double* g) const;
    // The axis along which to halve a box, d when it is too small to halve.
    std::size_t split_axis(const Box& box) const;
    void add(const Box& box, std::size_t index);
    void remove(const Box& box);
    double tolerance(double value, double magnitude) const {
        return std::max({options_.atol, options_.rtol * std::fabs(value), 100.0 * eps * magnitude});
    }

    const VectorBatchFunction& f_;
    Region& region_;
    bool separable_;
    std::size_t d_;
    Options options_;
    bool product_;  // the Gauss-Kronrod product, else the Genz-Malik pair
    const Rule& rule_;
    genz_malik::Weights w7_;
    genz_malik::Weights w5_;
    genz_malik::Weights w3_;

    std::vector<Box> pool_;  // every box not halved
    std::vector<Entry> heap_;
    double area_ = 0.0;
    double error_sum_ = 0.0;
    double magnitude_ = 0.0;
    std::int64_t evaluations_ = 0;
    Shortfall stop_ = Shortfall::none;

    std::vector<Box> staged_;
    std::vector<double> t_;
    std::vector<double> axis_x_;  // a separable region's x and Jacobian at each axis's nodes
    std::vector<double> axis_jacobians_;
    std::vector<double> points_;
    std::vector<double> jacobians_;
    std::vector<double> values_;
    std::vector<Box> fresh_;
};

void Integrator::stage(const std::vector<double>& centre, const std::vector<double>& half) {
    const std::size_t start = jacobians_.size();
    const std::size_t size = rule_.size;
    points_.resize((start + size) * d_);
    jacobians_.resize(start + size);
    double* x = &points_[start * d_];
    double* jacobian = &jacobians_[start];
    if (separable_) {
        // Each x_k depends on t_k alone: an axis's few distinct nodes are mapped once.
        const std::size_t m = rule_.nodes.size();
        axis_x_.resize(d_ * m);
        axis_jacobians_.resize(d_ * m);
        for (std::size_t k = 0; k < d_; ++k) {
            for (std::size_t j = 0; j < m; ++j) {
                double dx = 1.0;
                axis_x_[k * m + j] = region_.coordinate(k, centre[k] + half[k] * rule_.nodes[j], dx);
                axis_jacobians_[k * m + j] = dx;
            }
        }
        for (std::size_t p = 0; p < size; ++p) {
            double product = 1.0;
            for (std::size_t k = 0; k < d_; ++k) {
                const std::size_t n = k * m + rule_.node[p * d_ + k];
                x[p * d_ + k] = axis_x_[n];
                product *= axis_jacobians_[n];
            }
            jacobian[p] = product;
        }
    } else {
        t_.resize(d_);
        for (std::size_t p = 0; p < size; ++p) {
            for (std::size_t k = 0; k < d_; ++k) {
                t_[k] = centre[k] + half[k] * rule_.offsets[p * d_ + k];
            }
            jacobian[p] = region_.map(t_.data(), x + p * d_);
        }
    }
    staged_.push_back({centre, half});
}

bool Integrator::evaluate_staged() {
    fresh_.clear();
    const bool defined = std::none_of(jacobians_.begin(), jacobians_.end(), [](double j) { return std::isnan(j); });
    if (defined) {
        values_.resize(jacobians_.size());
        f_(points_.data(), values_.data(), jacobians_.size());
        evaluations_ += static_cast<std::int64_t>(jacobians_.size());
        for (std::size_t p = 0; p < values_.size(); ++p) {
            const double value = values_[p];
            if (std::isnan(value)) {
                stop_ = Shortfall::not_a_number;
            } else if (std::isinf(value) && stop_ == Shortfall::none) {
                stop_ = Shortfall::divergence;
            }
            // f = 0 stays 0 where the Jacobian of an infinite range overflows.
            values_[p] = value == 0.0 ? 0.0 : value * jacobians_[p];
        }
        for (std::size_t b = 0; b < staged_.size(); ++b) {
            const double* g = &values_[b * rule_.size];
            fresh_.push_back(product_ ? apply_product_rule(std::move(staged_[b]), g)
                                      : apply_genz_malik(std::move(staged_[b]), g));
        }
    } else {
        stop_ = Shortfall::not_a_number;
    }
    staged_.clear();
    points_.clear();
    jacobians_.clear();
    return defined;
}

Box Integrator::apply_genz_malik(Box box, const double* g) const {
    const std::size_t d = d_;
    const double centre = g[0];
    double axis2 = 0.0;
    double axis3 = 0.0;
    double axis2_abs = 0.0;
    double axis3_abs = 0.0;
    // Fourth differences along each axis; lambda2^2 / lambda3^2 = 1/7
    // cancels the second derivative between the two pairs.
    double widest_difference = -1.0;
    for (std::size_t i = 0; i < d; ++i) {
        const double* on_axis = g + 1 + 4 * i;
        axis2 += on_axis[0] + on_axis[1];
        axis3 += on_axis[2] + on_axis[3];
        axis2_abs += std::fabs(on_axis[0]) + std::fabs(on_axis[1]);
        axis3_abs += std::fabs(on_axis[2]) + std::fabs(on_axis[3]);
        const double difference =
            std::fabs(on_axis[0] + on_axis[1] - 2.0 * centre - (on_axis[2] + on_axis[3] - 2.0 * centre) / 7.0);
        // A near tie goes to the wider axis, so that boxes do not grow thin.
        const bool larger = difference > (1.0 + 1e-6) * widest_difference;
        const bool tie = difference >= (1.0 - 1e-6) * widest_difference && box.half[i] > box.half[box.axis];
        if (larger || tie) {
            widest_difference = std::max(widest_difference, difference);
            box.axis = i;
        }
    }
    double pair4 = 0.0;
    double pair4_abs = 0.0;
    const std::size_t pairs_end = 1 + 4 * d + 2 * d * (d - 1);
    for (std::size_t p = 1 + 4 * d; p < pairs_end; ++p) {
        pair4 += g[p];
        pair4_abs += std::fabs(g[p]);
    }
    double corner5 = 0.0;
    double corner5_abs = 0.0;
    for (std::size_t p = pairs_end; p < rule_.size; ++p) {
        corner5 += g[p];
        corner5_abs += std::fabs(g[p]);
    }
    double volume = 1.0;
    for (double h : box.half) {
        volume *= 2.0 * h;
    }
    const auto rule = [&](const genz_malik::Weights& w) {
        return volume * (w.centre * centre + w.axis2 * axis2 + w.axis3 * axis3 + w.pair4 * pair4 + w.corner5 * corner5);
    };
    const double i7 = rule(w7_);
    const double i5 = rule(w5_);
    const double i3 = rule(w3_);
    const double i1 = volume * centre;
    box.value = i7;
    box.magnitude = volume * (std::fabs(w7_.centre) * std::fabs(centre) + w7_.axis2 * axis2_abs +
                              std::fabs(w7_.axis3) * axis3_abs + w7_.pair4 * pair4_abs + w7_.corner5 * corner5_abs);

    const double n1 = std::fabs(i7 - i5);
    const double n2 = std::fabs(i5 - i3);
    const double n3 = std::fabs(i3 - i1);
    const auto ratio = [](double over, double under) {
        return under > 0.0 ? over / under : over > 0.0 ? infinity : 0.0;
    };
    const double r = std::max(ratio(n1, n2), ratio(n2, n3));
    box.error = r >= 1.0 ? std::max({n1, n2, n3}) : n1 * std::min(1.0, resolved_ratio_factor * r);
    return box;
}

Box Integrator::apply_product_rule(Box box, const double* g) const {
    const std::size_t size = rule_.size;
    const ProductWeights& weights = rule_.product;
    double kronrod = 0.0;
    double gauss = 0.0;
    double absolute = 0.0;
    for (std::size_t p = 0; p < size; ++p) {
        kronrod += weights.kronrod[p] * g[p];
        gauss += weights.gauss[p] * g[p];
        absolute += weights.kronrod[p] * std::fabs(g[p]);
    }
    // Kronrod in every axis but one, Kronrod minus Gauss in it.
    std::array<double, largest_product_dimension> along{};
    for (std::size_t k = 0; k < d_; ++k) {
        const double* difference = &weights.difference[k * size];
        double sum = 0.0;
        for (std::size_t p = 0; p < size; ++p) {
            sum += difference[p] * g[p];
        }
        along[k] = sum;
    }
    double volume = 1.0;  // of the box over that of [-1, 1]^d
    for (double h : box.half) {
        volume *= h;
    }
    const double mean = kronrod / std::ldexp(1.0, static_cast<int>(d_));
    double deviation = 0.0;
    for (std::size_t p = 0; p < size; ++p) {
        deviation += weights.kronrod[p] * std::fabs(g[p] - mean);
    }
    for (std::size_t k = 0; k < d_; ++k) {
        if (std::fabs(along[k]) > std::fabs(along[box.axis])) {
            box.axis = k;
        }
    }
    box.value = volume * kronrod;
    box.magnitude = volume * absolute;
    deviation *= volume;
    // QUADPACK's scaling of the Gauss-Kronrod difference, with its power 1.5.
    double error = std::fabs(kronrod - gauss) * volume;
    if (deviation != 0.0 && error != 0.0) {
        error = deviation * std::min(1.0, std::pow(200.0 * error / deviation, 1.5));
    }
    box.error = error;
    return box;
}

std::size_t Integrator::split_axis(const Box& box) const {
    // Halves whose nodes would not be distinct from their centres, or whose t would
    // reach the underflow of an infinite range's Jacobian.
    const auto halvable = [&](std::size_t k) {
        const double half = 0.5 * box.half[k];
        return half > 64.0 * eps * std::fabs(box.centre[k]) && half > 1e-150;
    };
    if (halvable(box.axis)) {
        return box.axis;
    }
    // A jump across the box keeps its difference large along one axis however thin the
    // box grows: once that axis is spent, the widest.
    const auto widest = static_cast<std::size_t>(std::max_element(box.half.begin(), box.half.end()) - box.half.begin());
    return halvable(widest) ? widest : d_;
}

void Integrator::add(const Box& box, std::size_t index) {
    if (index == pool_.size()) {
        pool_.push_back(box);
    } else {
        pool_[index] = box;
    }
    area_ += box.value;
    error_sum_ += box.error;
    magnitude_ += box.magnitude;
    heap_.push_back({box.error, index});
    std::push_heap(heap_.begin(), heap_.end());
}

void Integrator::remove(const Box& box) {
    area_ -= box.value;
    error_sum_ -= box.error;
    magnitude_ -= box.magnitude;
}

Estimate Integrator::run() {
    // The first step: the Gauss-Kronrod product on the whole cube, whose 15 nodes an axis
    // sample it as finely as QUADPACK's first step does an interval, and whose halving
    // axis then comes from its data. A region bounded by functions is mapped plainly first
    // and, when that falls short, smoothed too (cubature_region.hpp): the map whose box
    // has the smaller error is kept. The Genz-Malik pair, whose few points alone are not
    // trusted, starts on the cube's two halves along the first axis, smoothed.
    std::vector<double> half(d_, 0.5);
    std::vector<double> centre(d_, 0.5);
    if (product_) {
        stage(centre, half);
        if (!evaluate_staged()) {
            return {not_a_number, infinity, evaluations_, stop_};
        }
        Box first = fresh_.front();
        if (region_.smoothable() && stop_ == Shortfall::none && first.error > tolerance(first.value, first.magnitude) &&
            evaluations_ + static_cast<std::int64_t>(rule_.size) <= options_.max_evaluations) {
            region_.smooth(true);
            stage(centre, half);
            if (!evaluate_staged()) {
                return {not_a_number, infinity, evaluations_, stop_};
            }
            if (fresh_.front().error < first.error) {
                first = fresh_.front();
            } else {
                region_.smooth(false);
            }
        }
        fresh_.assign(1, first);
    } else {
        region_.smooth(true);
        half[0] = 0.25;
        for (double middle : {0.25, 0.75}) {
            centre[0] = middle;
            stage(centre, half);
        }
        if (!evaluate_staged()) {
            return {not_a_number, infinity, evaluations_, stop_};
        }
    }
    for (Box& box : fresh_) {
        box.error = std::max(box.error, 50.0 * eps * box.magnitude);
        add(box, pool_.size());
    }

    while (stop_ == Shortfall::none && error_sum_ > tolerance(area_, magnitude_)) {
        // One step halves every box that has to be halved for the sum to meet the tolerance,
        // the largest errors first, and evaluates all their halves in one batch: a
        // vectorized f is called once a step.
        const double goal = tolerance(area_, magnitude_);
        double rest = error_sum_;
        std::vector<std::size_t> halved;  // the slots of the boxes halved
        bool spent = false;
        while (!heap_.empty() && (halved.empty() || (rest > goal && jacobians_.size() + 2 * rule_.size <= largest_batch))) {
            const std::int64_t staged = static_cast<std::int64_t>(jacobians_.size());
            if (evaluations_ + staged + 2 * static_cast<std::int64_t>(rule_.size) > options_.max_evaluations) {
                spent = true;
                break;
            }
            std::pop_heap(heap_.begin(), heap_.end());
            const std::size_t slot = heap_.back().index;
            heap_.pop_back();
            const Box& parent = pool_[slot];
            const std::size_t axis = split_axis(parent);
            if (axis == d_) {
                continue;  // too small to halve: it stays in the pool, out of the heap
            }
            rest -= parent.error;
            std::vector<double> half = parent.half;
            half[axis] *= 0.5;
            std::vector<double> centre = parent.centre;
            centre[axis] = parent.centre[axis] - half[axis];
            stage(centre, half);
            centre[axis] = parent.centre[axis] + half[axis];
            stage(centre, half);
            halved.push_back(slot);
        }
        if (halved.empty()) {
            if (spent) {
                stop_ = Shortfall::budget;
            }
            break;  // spent, or every box is too small to halve: the error is what rounding leaves
        }
        if (!evaluate_staged()) {
            break;
        }
        for (std::size_t b = 0; b < halved.size(); ++b) {
            const std::size_t slot = halved[b];
            const Box parent = pool_[slot];
            Box& left = fresh_[2 * b];
            Box& right = fresh_[2 * b + 1];
            // An error that the halves show to have been optimistic scales theirs.
            const double discrepancy = std::fabs(parent.value - (left.value + right.value));
            if (parent.error > 0.0 && discrepancy > parent.error) {
                left.error *= discrepancy / parent.error;
                right.error *= discrepancy / parent.error;
            }
            for (Box* box : {&left, &right}) {
                box->error = std::max(box->error, 50.0 * eps * box->magnitude);
            }
            remove(parent);
            add(left, slot);
            add(right, pool_.size());
        }
        if (spent) {
            stop_ = Shortfall::budget;
        }
    }

    if (stop_ == Shortfall::not_a_number) {
        return {not_a_number, infinity, evaluations_, stop_};
    }
    // The sums again from their terms, free of the updates' rounding.
    area_ = 0.0;
    error_sum_ = 0.0;
    magnitude_ = 0.0;
    for (const Box& box : pool_) {
        area_ += box.value;
        error_sum_ += box.error;
        magnitude_ += box.magnitude;
    }
    if (stop_ == Shortfall::none && !std::isfinite(area_)) {
        stop_ = Shortfall::divergence;
    }
    if (stop_ == Shortfall::none && error_sum_ > tolerance(area_, magnitude_)) {
        stop_ = Shortfall::roundoff;
    }
    return {area_, error_sum_, evaluations_, stop_};
}

}  // namespace

std::int64_t first_step_evaluations(std::size_t dimension) {
    if (dimension == 1) {
        return PreciseIntegration::evaluations_per_piece;
    }
    if (dimension > largest_rule_dimension) {
        return lattice_first_step_evaluations();
    }
    return dimension <= largest_product_dimension ? static_cast<std::int64_t>(rule_of(dimension).size)
                                                  : 2 * static_cast<std::int64_t>(genz_malik::points(dimension));
}

Estimate cubature(const VectorBatchFunction& f, const std::vector<Limit>& lower, const std::vector<Limit>& upper,
                  const Options& options) {
    if (lower.size() != upper.size()) {
        throw InvalidArgument("lower and upper must have the same length, not " + std::to_string(lower.size()) +
                              " and " + std::to_string(upper.size()));
    }
    if (lower.empty()) {
        throw InvalidArgument("lower and upper must hold at least one limit");
    }
    if (lower.front().function || upper.front().function) {
        throw InvalidArgument("the limits of the first coordinate must be numbers, not functions");
    }
    for (const std::vector<Limit>* side : {&lower, &upper}) {
        for (const Limit& limit : *side) {
            if (!limit.function && std::isnan(limit.value)) {
                throw InvalidArgument("the limits must not be NaN");
            }
        }
    }
    if (!(options.rtol >= 0.0) || !(options.atol >= 0.0)) {
        throw InvalidArgument("rtol and atol must be non-negative numbers");
    }
    const std::size_t d = lower.size();
    if (d > lattice_dimensions()) {
        throw InvalidArgument("cubature integrates in at most " + std::to_string(lattice_dimensions()) +
                              " dimensions, not " + std::to_string(d));
    }
    const std::int64_t first = first_step_evaluations(d);
    if (options.max_evaluations < first) {
        throw InvalidArgument("max_evaluations is below the first step's " + std::to_string(first) + " evaluations");
    }
    for (std::size_t i = 0; i < d; ++i) {
        if (!lower[i].function && !upper[i].function && lower[i].value == upper[i].value) {
            return {0.0, 0.0, 0, Shortfall::none};
        }
    }
    if (d == 1) {
        return PreciseIntegration::integral(f, lower.front().value, upper.front().value, {},
                                            {options.rtol, options.atol, options.max_evaluations});
    }
    const bool subdivision = d <= largest_rule_dimension;
    Region region(lower, upper);
    return subdivision ? Integrator(f, region, d, options).run() : lattice_cubature(f, region, d, options);
}

}  // namespace orvane::PreciseCubature
