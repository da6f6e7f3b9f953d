"""The precise tier: derivatives, integrals, limits, sums and Taylor series chosen for accuracy.

Every routine here returns its value with an estimate of its error, bounds its work by
``max_evaluations``, and warns with :class:`AccuracyWarning` when it cannot meet the tolerance.
"""

from ._differentiation import derivative
from ._integration import integral
from ._limits import LimitEstimate, limit
from ._results import AccuracyWarning, Estimate
from ._series import TaylorEstimate, taylor
from ._sums import nsum

__all__ = ["AccuracyWarning", "Estimate", "LimitEstimate", "TaylorEstimate", "derivative", "integral", "limit", "nsum", "taylor"]
