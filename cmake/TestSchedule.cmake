# Read by ctest, after the tests that gtest_discover_tests found (qel_finish_tests adds it).
#
# A run without cost data (a fresh clone has no Testing/Temporary/CTestCostData.txt) starts the
# tests in the order they were declared, so a long test that comes late is the run's tail. The
# tests below, the longest, get a cost: their seconds on a clean clone, the longer of the plain
# and the sanitizer tree's, so that they start first, longest first. Once ctest has measured a
# test, its own measure wins. A name that no test bears is passed over (test_schedule_names
# fails on it); a parameterised test's name goes on with what ctest -N shows after it.
set(_qel_test_costs
  187 PoolLookUps4.RangeEndsRelaysAndOverlapsOfTenThousandPoolsAreAsThePoolObjectsTell
  181 PoolLookUps6.RangeEndsRelaysAndOverlapsOfTenThousandPoolsAreAsThePoolObjectsTell
  73 QelhostCleanStop.ASigtermRightAfterACopyRunsWhatIsQueuedAndOwesNoFullCopy
  58 QelhostSoak.TwoHostsChangedFromBothSidesAndKilledAtRandomEndEqual
  53 QelhostReplication.TwoHostsReplicateEveryClassOfBothFamilies
  53 QelhostHeartbeat.OneServicesAndTheOtherTakesOverWhenItStops
  53 QelhostDurable.ChangesAFullDiskKeptOutOfThePeersLogReachItWithTheNextStartsCopy
  52 QelhostReplication.TwoHostsReplicateEachOthersChanges
  52 QelhostPairExample.StartsThePairAndEachHostsChangeReachesTheOther
  52 "Removed/QelhostPeerReturnAfterRemoval.ARemovedLogFolderIsLoggedAndThePeerEndsEqual/ThePeersLogFolder  # GetParam() = ThePeersLogFolder"
  52 "Removed/QelhostPeerReturnAfterRemoval.ARemovedLogFolderIsLoggedAndThePeerEndsEqual/TheWholeSyncFolder  # GetParam() = TheWholeSyncFolder"
  50 GenericDomainKeys.RecordsOfEveryClassKeepAListOfAThousandDomains
  49 QelhostThreeHosts.EachChangeReachesEveryHostWithoutAStaleWarning
  49 QelhostLargeScale.ALogOfManyThousandRecordsWaitingForTheDownPeerReachesItWhole
  46 QelhostPairExample.ASecondPairRunsBesideTheFirstOnTheAddressesItsConfigurationsName
  41 WriterTask.ABurstOverTheConsolesCapsReachesItInSeveralTransactions
  40 QelhostDurable.AHostKilledWithPartOfATransactionInItsLogGivesItsPeerEveryChange
  40 CThousandDomainNamesTest.RecordsKeepAListOfAThousandDomains
  39 QelhostLargeScale.ABurstThroughEightConsoleSessionsReachesThePeerOnceEach
  39 CResyncBindInTurnTest.AJobOfMoreThanARunWritesWhatAJobAloneWrites
  38 QelhostFirstExchange.AFreshPairHoldsEveryTableAlikeWithoutAStaleChange
  37 QelhostPeerReturn.ARestartedPeerIsSentItsFirstChangeWithinTwoSecondsOfItsConsole
  37 QelhostDurable.AHostKilledRightAfterAnAcknowledgedTransactionOfBindingsGivesItsPeerEach
  36 QelhostFullCopy.ASigtermWhileCopyingStopsTheSourcePromptlyAndTheCopyIsSentAgain
  35 QelhostDurable.AHostKilledRightAfterAnAcknowledgedTransactionGivesItsPeerEveryChange
  35 QelhostDurable.ADeletionAcknowledgedRightBeforeAKillHoldsAgainstTheOlderAddInTheLog
  33 QelhostServerDatabasePair.AttachesAgainAfterTheServerIsKilledAndTakesTheTransactionResent
  33 QelhostReplication.ADeletionOfWhatTheHostDoesNotHaveLeavesThePeersChange
  32 QelhostResync.ANewPeerGetsAFullCopyBeforeTheChangesMadeSince
  32 QelhostReplication.ADeletionHoldsAgainstAnOlderChangeThatArrivesAfterIt
  32 QelhostConsoleTransaction.SigtermAfterALargeTransactionCommittedStopsTheHostAndOwesTheRest
  31 QelhostReplication.APlugInsDeletionHoldsAgainstAnOlderChangeThatArrivesAfterIt
  31 QelhostPeerReturn.AChangeLeavesWithinTwoSecondsOfItsCommitWhenThePeerIsUp
  30 QelhostLargeRecord.ARecordOverThePeersCommandLimitIsLoggedAndTheNextOnesArrive
  29 QelhostReplication.ChangesMadeInOneSecondOnBothHostsEndWithTheLowerServersValue
  29 QelhostReplication.AHostWhoseClockIsBehindStampsItsChangeAfterTheStoredOne
  29 QelhostFullCopy.ALargeCopyReachesTheNewPeerWholeWithinBoundedMemory
  29 QelhostFullCopy.ACopyOfBindingsReachesTheNewPeerWholeWithinBoundedMemory
  28 QelhostServerDatabasePair.ReplicatesBothWaysAndEndsEqualRowForRow
  28 QelhostReplication.AFullCopyCarriesEachObjectsOwnLastChangeAndTheKeptDeletions
  27 QelhostResyncLimit.AClassOverThePeersTransactionLimitArrivesWholeInSeveralTransactions
  27 QelhostReplication.AFullCopyCarriesAPlugInsDeletionToAPeerThatMissedIt
  27 QelhostFullCopy.ACopyStoppedBeforeItsEndLeavesThePeerNoRowOfIt
  27 QelhostDomains.MembershipsSetOnOneHostReachThePeerByName
  27 "KeysOfAServer/CResyncRunsTest.EachRunIsReadAsTheCopyAloneReadsItInBothFamilies/keys_in_a_row  # GetParam() = keys in a row"
  27 "KeysOfAServer/CResyncRunsTest.EachRunIsReadAsTheCopyAloneReadsItInBothFamilies/holes_and_far_keys  # GetParam() = holes and far keys"
  27 "KeysOfAServer/CResyncRunsTest.EachRunIsReadAsTheCopyAloneReadsItInBothFamilies/a_run_ends_at_the_largest_key  # GetParam() = a run ends at the largest key"
  27 "KeysOfAServer/CResyncRunsTest.EachRunIsReadAsTheCopyAloneReadsItInBothFamilies/a_broken_value_in_a_late_run  # GetParam() = a broken value in a late run"
  25 Qelconsole.RefusesABadCommandLineAndAnAbsentHost
  24 QelhostHeartbeat.TheLearntIndexStopsChangesGoingBackToTheirOrigin
  22 CReplicationApplierTest.TwoSessionsAddingOneObjectAtOnceStoreItOnce
  20 QelhostDocs.RefusesARecordWithOnlyItsQueryForTheFirstRequiredFieldThePageNames
  20 LeaseQueryHost.AnswersTheStoredPacketsOfTheFieldAsTheRFCsSay
  18 CDHCPRecordCopyTest.ACopyWritesItsSourcesTextAndChangesOnItsOwn
  17 CReplicationApplierTest.EveryKeptClassIsFoundByItsQueryAndAddedChangedAndDeleted
  16 StoredBindings6.ByAddressWithClientsOfMoreBindingsThanABatchGivesTheAddressOwnOnly
  16 StoredBindings4.PacketsOfBothIdsAreCutAsEachLookUpCutsThem
  16 StoredBindings4.PacketsOfAHardwareAddressWithManyClientsStopAtTheirCut
  16 QelhostConsoleTransaction.AnOpenTransactionHoldsAtMostTwiceItsTextInMemory
  16 LeaseQueryHost.RefusesAndFiltersAsConfiguredOverTheStoredRecords
  16 CLeaseIATypeTextTest.TheTypeSurvivesFirebirdAndItsOwnText
  15 LeaseQueryStatements6.FillABatchAsTheStatementsTheyReplaceDo
  15 LeaseQueryStatements6.ByDuidPastABatchGivesTheOrderedLookUpsFirstRows)
while(_qel_test_costs)
  list(POP_FRONT _qel_test_costs cost name)
  set_tests_properties("${name}" PROPERTIES COST ${cost})
endwhile()

# The pair example's hosts listen on fixed addresses and ports: the tests that start them run
# one at a time, and none holds a slot while it waits for the other.
set_tests_properties(
  QelhostPairExample.StartsThePairAndEachHostsChangeReachesTheOther
  QelhostPairExample.ASecondPairRunsBesideTheFirstOnTheAddressesItsConfigurationsName
  PROPERTIES RESOURCE_LOCK qel_pair_example_addresses)
