"""The precise tier: derivatives, gradients, Jacobians, Hessians, integrals, limits and Taylor
series chosen for accuracy.

Every routine here returns its value with an estimate of its error, bounds its work by
``max_evaluations``, and warns with :class:`AccuracyWarning` when it cannot meet the tolerance.
"""

from ._arrays import ArrayEstimate
from ._differentiation import derivative
from ._integration import integral
from ._limits import LimitEstimate, limit
from ._multivariate import gradient, hessian, jacobian
from ._results import AccuracyWarning, Estimate
from ._series import TaylorEstimate, taylor

__all__ = [
    "AccuracyWarning",
    "ArrayEstimate",
    "Estimate",
    "LimitEstimate",
    "TaylorEstimate",
    "derivative",
    "gradient",
    "hessian",
    "integral",
    "jacobian",
    "limit",
    "taylor",
]
