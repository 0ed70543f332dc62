% The host's own tests of imreconstruct run against the modules (package_suite.m).
package_suite ('imreconstruct');
