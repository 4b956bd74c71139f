package quorvane.vx.utils;

import static org.junit.jupiter.api.Assertions.*;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

// Password checks against Linux-PAM wrapped by pam_wrapper, with services on
// pam_matrix (tests/lxb_env.sh pam-wrapper makes them).
class LxbPamMatrixTest {
    @BeforeAll
    static void load() {
        assumeTrue(Boolean.getBoolean("lxb.pamMatrix"), "needs the pam_wrapper environment");
        System.load(System.getProperty("lxb.library"));
    }

    @ParameterizedTest(name = "{0}/{1}@{2}")
    @CsvSource({
        // user, password, service, rc, report
        "alice, secret,  lxb_matrix,  0, ''",
        "alice, Secret,  lxb_matrix,  7, 'pam_authenticate: Authentication failure'",
        "alice, '',      lxb_matrix,  7, 'pam_authenticate: Authentication failure'",
        "nobody, secret, lxb_matrix,  7, 'pam_authenticate: Authentication failure'",
        "carol, secret,  lxb_matrix,  6, 'pam_acct_mgmt: Permission denied'",
        "carol, wrong,   lxb_matrix,  7, 'pam_authenticate: Authentication failure'",
        // The echoing prompt gets the password as well; the informational
        // texts of the verbose module stay out of the result.
        "dave, secret,   lxb_verbose, 0, ''",
        "dave, wrong,    lxb_verbose, 7, 'pam_authenticate: Authentication failure'",
    })
    void checks(String user, String password, String service, int rc, String report) {
        ShellResult r = LXB.pam(user, password, service);
        assertNotNull(r);
        assertEquals(rc, r.rc, r.stderr);
        assertEquals(report, r.stderr);
        assertEquals("", r.stdout);
    }

    @Test
    void unknownServiceFailsAsTheStackSays() {
        ShellResult r = LXB.pam("alice", "secret", "lxb_no_such_service");
        assertNotNull(r);
        assertNotEquals(0, r.rc);
        assertTrue(r.stderr.matches("pam_(start|authenticate|acct_mgmt): .+"), r.stderr);
        assertEquals("", r.stdout);
    }

    @Test
    void eachCheckStandsAlone() {
        for (int i = 0; i < 30; i++) {
            assertEquals(0, LXB.pam("alice", "secret", "lxb_matrix").rc);
            assertEquals(7, LXB.pam("alice", "nope" + i, "lxb_matrix").rc);
        }
    }

    @Test
    void nullStringsAnswerNull() {
        assertNull(LXB.pam(null, "secret", "lxb_matrix"));
        assertNull(LXB.pam("alice", null, "lxb_matrix"));
        assertNull(LXB.pam("alice", "secret", null));
    }

    @Test
    void longAndUnusualInputsKeepTheReportBounded() {
        String longName = "u".repeat(5000);
        ShellResult r = LXB.pam(longName, "p\u00e9\u4e2d".repeat(2000), "lxb_matrix");
        assertNotNull(r);
        assertNotEquals(0, r.rc);
        assertTrue(r.stderr.getBytes(java.nio.charset.StandardCharsets.UTF_8).length <= 255, r.stderr);
    }
}
