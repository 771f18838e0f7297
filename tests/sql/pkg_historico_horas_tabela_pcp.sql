-- Floor activity: entry/exit switching, its history and the situation texts.
BEGIN;
SELECT plan(12);

INSERT INTO tavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Empresa Um');
INSERT INTO tavro_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo) VALUES (1, 1, 'Linha', 'I');
INSERT INTO tavro_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, liberado, data_programacao)
VALUES (1, 1, 1, 1, current_date), (2, 1, 1, 1, current_date);

SELECT is(pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(1), 'Iniciada', 'an order that never ran is "Iniciada"');
SELECT is(pkg_historico_horas_tabela_pcp.situacao_historico(1), NULL, 'and has no history code');

-- each switch: (side, code returned, entry flag, exit flag, open intervals, rows)
CREATE TEMP TABLE passos (n int, lado text, codigo text, entrada numeric, saida numeric);
INSERT INTO passos VALUES (1, 'E', 'E', 1, 0), (2, 's', 'A', 1, 1), (3, 'E', 'S', 0, 1), (4, 'S', 'P', 0, 0);
CREATE TEMP TABLE obtido (n int, codigo text, entrada numeric, saida numeric, abertos bigint, hist text);
DO $$
DECLARE p record; c text;
BEGIN
    FOR p IN SELECT * FROM passos ORDER BY n LOOP
        c := pkg_historico_horas_tabela_pcp.ativa_desativa(1, CASE WHEN p.n = 4 THEN 'Parada para Manutenção' END, p.lado);
        INSERT INTO obtido
        SELECT p.n, c, t.ativa_entrada, t.ativa_saida,
               (SELECT count(*) FROM tavro_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = 1 AND data_fim IS NULL),
               pkg_historico_horas_tabela_pcp.situacao_historico(1)
          FROM tavro_pcp.tabela_pcp t WHERE t.id_tabela_pcp = 1;
    END LOOP;
END $$;
SELECT results_eq('SELECT n, codigo, entrada, saida, abertos, hist FROM obtido ORDER BY n',
                  $$VALUES (1, 'E', 1::numeric, 0::numeric, 1::bigint, 'E'), (2, 'A', 1, 1, 1, 'A'),
                           (3, 'S', 0, 1, 1, 'S'), (4, 'P', 0, 0, 0, 'P')$$,
                  'switching moves the flags and keeps exactly one open interval while running');
SELECT is((SELECT motivo FROM tavro_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = 1 AND situacao = 'P'),
          'Parada para Manutenção', 'the stop keeps its reason');
SELECT is((SELECT count(*) FROM tavro_pcp.historico_horas_tabela_pcp
            WHERE id_tabela_pcp = 1 AND (data_fim IS NULL OR usuario_fim IS NULL)), 0::bigint,
          'every interval of a stopped order is closed with its user');
SELECT is(pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(1), 'Finalizada', 'a stopped order that ran is "Finalizada"');
SELECT isnt(pkg_historico_horas_tabela_pcp.termino_producao(1), NULL, 'a stopped order has an end of production');

SELECT pkg_historico_horas_tabela_pcp.ativa_desativa(2, NULL, 'E');
SELECT is(pkg_historico_horas_tabela_pcp.termino_producao(2), NULL, 'a running order has no end of production');
SELECT is((SELECT ativa_entrada FROM tavro_pcp.tabela_pcp WHERE id_tabela_pcp = 1), 0::numeric,
          'switching one order leaves the others alone');

SELECT throws_ok('SELECT pkg_historico_horas_tabela_pcp.ativa_desativa(2, NULL, ''X'')', 'P0001', NULL, 'an unknown side is refused');
SELECT throws_like('SELECT pkg_historico_horas_tabela_pcp.ativa_desativa(999, NULL, ''E'')', '%não encontrada%', 'an unknown order is refused');

UPDATE tavro_pcp.tabela_pcp SET data_encerramento = localtimestamp(0), data_fechamento = localtimestamp(0) WHERE id_tabela_pcp = 2;
SELECT is(pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(2), 'Fechada', 'a closed order is "Fechada"');

SELECT * FROM finish();
ROLLBACK;
