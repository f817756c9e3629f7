"""The exceptions of korvelan: each carries the batch mode's French message
and its exit code (korvelan fit would end with the same)."""


class KorvelanError(Exception):
    def __init__(self, message, code=None):
        super().__init__(message)
        self.message = message
        self.code = code

    def __reduce__(self):
        return (type(self), (self.message, self.code))


class FormulaError(KorvelanError, ValueError):
    """The formula does not compile: number, position (0-based byte index)."""

    def __init__(self, message, code=5, number=None, position=None):
        super().__init__(message, code)
        self.number = number
        self.position = position

    def __reduce__(self):
        return (type(self), (self.message, self.code, self.number, self.position))


class DataError(KorvelanError, ValueError):
    """Points that cannot be fitted: lengths, values that are not finite, too few."""


class OptionError(KorvelanError, ValueError):
    """An option that does not read or that the method refuses."""
