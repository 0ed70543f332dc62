% The host's own tests of imerode run against the modules (package_suite.m).
package_suite ('imerode');
