/*
 * Defines the precise tier's result types as interpreter struct sequences and converts the core's
 * result structs into them. register_precise_results creates one type per description and adds it
 * to the module under the part of its name after the dot. Each to_python then finds that type by
 * name in the imported _orvane_precise, fills a fresh instance field by field and nests its parts:
 * a Limit holds SideLimits, and each of those holds an Estimate. A shortfall becomes a short
 * string or None, and an array estimate's vectors become new float64 arrays.
 */
#include "precise_results.hpp"

#include <pybind11/numpy.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace orvane::bindings {

namespace {

// Each field table ends with a {nullptr, nullptr} entry, by which the interpreter counts the
// fields.
PyStructSequence_Field estimate_fields[] = {
    {"value", "the estimate"},
    {"error", "its estimated absolute error"},
    {"evaluations", "the evaluations of f spent"},
    {"shortfall", "None, or the name of what stopped the routine short of its tolerance"},
    {nullptr, nullptr},
};
PyStructSequence_Field side_limit_fields[] = {
    {"estimate", "the limit's Estimate"},
    {"exists", "whether the limit exists"},
    {nullptr, nullptr},
};
PyStructSequence_Field limit_fields[] = {
    {"limit", "the limit's SideLimit"},
    {"left", "the left side's SideLimit after a two-sided call at a finite point, else None"},
    {"right", "the right side's SideLimit after a two-sided call at a finite point, else None"},
    {nullptr, nullptr},
};
PyStructSequence_Field taylor_fields[] = {
    {"coefficients", "the Taylor coefficients, a list"},
    {"errors", "their estimated absolute errors, a list"},
    {"radius", "the estimated radius of convergence"},
    {"evaluations", "the evaluations of f spent"},
    {"shortfall", "None, or the name of what stopped the routine short of its tolerance"},
    {nullptr, nullptr},
};

PyStructSequence_Field array_estimate_fields[] = {
    {"value", "the estimates, a flat float64 array"},
    {"error", "their estimated absolute errors, a flat float64 array"},
    {"evaluations", "the evaluations of f spent"},
    {"shortfalls", "per entry, None or the name of what stopped it short of its tolerance"},
    {nullptr, nullptr},
};

// The last number is n_in_sequence, here equal to the field count, so every field is also a tuple
// item; make fills exactly that many items, in field order.
PyStructSequence_Desc descriptions[] = {
    {"_orvane_precise.Estimate", "A value, its estimated absolute error, the evaluations spent and the shortfall.",
     estimate_fields, 4},
    {"_orvane_precise.SideLimit", "A limit's estimate and whether the limit exists.", side_limit_fields, 2},
    {"_orvane_precise.Limit", "A limit, with its one-sided limits after a two-sided call at a finite point.",
     limit_fields, 3},
    {"_orvane_precise.Taylor", "Taylor coefficients, their errors, the radius of convergence.", taylor_fields, 5},
    {"_orvane_precise.ArrayEstimate", "Estimates of many entries, their errors, the evaluations and the shortfalls.",
     array_estimate_fields, 4},
};

// The type is looked up in the module at each conversion rather than kept
// in a static: two dictionary lookups, and no state outlives the module.
py::object make(const char* type_name, std::initializer_list<py::object> fields) {
    // Looks the module up in sys.modules without importing it, so make works only once
    // _orvane_precise has been imported.
    const auto module = py::reinterpret_steal<py::object>(PyImport_GetModule(py::str("_orvane_precise").ptr()));
    if (!module) {
        throw py::error_already_set();
    }
    const py::object type = module.attr(type_name);
    auto result = py::reinterpret_steal<py::object>(PyStructSequence_New(reinterpret_cast<PyTypeObject*>(type.ptr())));
    if (!result) {
        throw py::error_already_set();
    }
    Py_ssize_t i = 0;
    for (const py::object& field : fields) {
        // PyStructSequence_SetItem steals a reference, so each field is copied into a new owning
        // object and released into its slot. Items are filled in list order, so the list must
        // follow the description's field order.
        PyStructSequence_SetItem(result.ptr(), i++, py::object(field).release().ptr());
    }
    return result;
}

// Shortfall::none breaks out of the switch and reaches the None below, as does any value that no
// case names.
py::object shortfall_name(Shortfall shortfall) {
    switch (shortfall) {
    case Shortfall::none:
        break;
    case Shortfall::budget:
        return py::str("budget");
    case Shortfall::roundoff:
        return py::str("roundoff");
    case Shortfall::divergence:
        return py::str("divergence");
    case Shortfall::not_a_number:
        return py::str("nan");
    case Shortfall::oscillation:
        return py::str("oscillation");
    case Shortfall::resolution:
        return py::str("resolution");
    case Shortfall::overflow:
        return py::str("overflow");
    }
    return py::none();
}

// A fresh 1-d float64 array. The shape as a container: array_t's count
// constructor gives a zero stride.
py::object flat_array(const std::vector<double>& values) {
    // Built from a data pointer with no base object, the array copies the values rather than
    // aliasing the vector; an empty vector gives a length-zero array.
    return py::array_t<double>(std::vector<py::ssize_t>{static_cast<py::ssize_t>(values.size())}, values.data());
}

// None where the core left a side empty, as Limit's left and right are outside a two-sided call at
// a finite point.
py::object optional_side(const std::optional<PreciseLimits::SideLimit>& side) {
    return side ? to_python(*side) : py::object(py::none());
}

}  // namespace

void register_precise_results(py::module_& m) {
    for (PyStructSequence_Desc& description : descriptions) {
        auto type = py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(PyStructSequence_NewType(&description)));
        if (!type) {
            throw py::error_already_set();
        }
        // The name after the module's.
        const std::string qualified = description.name;
        // For "_orvane_precise.Estimate" find returns 15, so the substring from 16 is "Estimate",
        // the name make looks up; a name with no dot gives npos + 1, which is zero, and is kept
        // whole.
        const std::string name = qualified.substr(qualified.find('.') + 1);
        m.add_object(name.c_str(), type);
    }
}

py::object to_python(const Estimate& estimate) {
    return make("Estimate", {py::float_(estimate.value), py::float_(estimate.error), py::int_(estimate.evaluations),
                             shortfall_name(estimate.shortfall)});
}

py::object to_python(const PreciseLimits::SideLimit& side) {
    return make("SideLimit", {to_python(side.estimate), py::bool_(side.exists)});
}

py::object to_python(const PreciseLimits::Limit& limit) {
    return make("Limit", {to_python(limit.limit), optional_side(limit.left), optional_side(limit.right)});
}

py::object to_python(const PreciseSeries::Taylor& taylor) {
    return make("Taylor", {py::cast(taylor.coefficients), py::cast(taylor.errors), py::float_(taylor.radius),
                           py::int_(taylor.evaluations), shortfall_name(taylor.shortfall)});
}

py::object to_python(const PreciseDifferentiation::ArrayEstimate& estimate) {
    // One entry per element of estimate.shortfall, in its order: a name, or None for
    // Shortfall::none.
    py::list shortfalls;
    for (const Shortfall shortfall : estimate.shortfall) {
        shortfalls.append(shortfall_name(shortfall));
    }
    return make("ArrayEstimate", {flat_array(estimate.value), flat_array(estimate.error),
                                  py::int_(estimate.evaluations), shortfalls});
}

}  // namespace orvane::bindings
