# The decoder is compared with Python's strict UTF-8 codec, which writes the
# table of expected results at test time.
use_python_in_test(${name})
