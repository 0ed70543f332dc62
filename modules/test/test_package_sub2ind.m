% The host's own tests of sub2ind run against the modules (package_suite.m).
package_suite ('sub2ind');
