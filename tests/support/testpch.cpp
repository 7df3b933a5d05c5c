// The holder of the tests' precompiled headers (testpch.h): a build needs one
// source to compile them with.
