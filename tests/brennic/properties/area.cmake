# Saved stores are read back by Python's plistlib and xml.etree.
use_python_in_test(${name})
