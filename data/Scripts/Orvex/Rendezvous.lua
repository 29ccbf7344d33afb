-- The crew's rendezvous targeting on the left CRT keyboard (Scenarios/Orvex/Rendezvous.scn): the
-- ORBIT TGT page, a burn 10 minutes after the current MET, a 35-minute transfer to a point 1500 ft
-- behind and 1000 ft below the target, COMPUTE T1; once the targeting has converged, OPS 202 for
-- the MNVR page that holds the burn. The run's saved scenario then holds it in the OMS burn
-- software's block.
local crt = require("Scripts.Orvex.CRTKeyboard")
local type_keys = crt.type_keys

-- The cockpit, with its keyboards, is there from the first frame on.
wait(1)
local orbiter = vessel.get_focusinterface()
if orbiter == nil then
  error("the rendezvous job needs the orbiter as focus vessel")
end
-- The mission elapsed time as the orbiter reports it to the runner; a host without that report
-- gives the simulation time, which the MET follows in this scenario.
local met = nil
if orbiter.get_value ~= nil then met = orbiter:get_value("met_s") end
if type(met) ~= "number" then met = simt() end

-- T1: the next whole minute that is ten minutes away.
local t1 = math.ceil((met + 600) / 60) * 60
local day = math.floor(t1 / 86400)
local hour = math.floor((t1 - day * 86400) / 3600)
local minute = math.floor((t1 - day * 86400 - hour * 3600) / 60)

type_keys("SPEC 34 PRO")
type_keys(string.format("ITEM 2 +%d +%d +%d +0 EXEC", day, hour, minute))
type_keys("ITEM 17 +35 EXEC")
type_keys("ITEM 18 -1.5 +0 +1 EXEC")
type_keys("ITEM 28 EXEC")
log(string.format("Rendezvous job: COMPUTE T1 for T1 %03d/%02d:%02d:00 at simulation time %.2f s",
                  day, hour, minute, simt()))
-- The targeting waits for the state-vector predictions to reach T2, then flies up to 80 s of coast
-- per frame: a few hundred frames.
wait(10)
type_keys("OPS 202 PRO")
wait(1)
