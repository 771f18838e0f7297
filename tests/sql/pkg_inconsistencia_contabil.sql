-- Accounting inconsistencies: what the recording writes and what the clearing removes.
BEGIN;
SELECT plan(4);

-- An ended, unclosed order that consumed an input without a ledger account.
INSERT INTO tavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Empresa Um');
INSERT INTO tavro.usuario_empresa (usuario, codigo_empresa) VALUES (current_user, 1);
INSERT INTO tavro_mat.unidade_medida VALUES ('KG', 'Quilo');
INSERT INTO tavro_mat.material (codigo_material, nome, codigo_unidade_medida) VALUES (5104, 'Nitrito', 'KG');
INSERT INTO tavro_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material) VALUES (21, '40010', 'Linguiça', 5104);
INSERT INTO tavro_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo) VALUES (4, 1, 'Embutidos', 'E');
INSERT INTO tavro_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, origem, situacao, data_programacao,
       data_encerramento, prioridade)
VALUES (100, 1, 4, 'E', 'C', current_date - 2, current_date - 1, 1);
INSERT INTO tavro_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto, codigo_material,
       origem, consumo_real)
VALUES (nextval('tavro_pcp.sq_item_tabela_pcp_insumo'), 100, 21, 5104, 'M', 2);
INSERT INTO tavro_fis.inconsistencia_contabilizacao (especie, descricao_erro, usuario) VALUES ('OP', 'de outro usuário', 'outro');
SELECT pkg_tavro.set_empresa(1);

SELECT throws_like('SELECT pkg_tabela_pcp.fechar_ordem_producao(100, 0)', 'CTB_ONLINE%',
                   'the close raises the accounting failure itself');
SELECT pkg_inconsistencia_contabil.grava_inconsistencia();
SELECT results_eq($$SELECT especie, documento, chave, codigo_empresa, upper(usuario) = upper(current_user)
                      FROM tavro_fis.inconsistencia_contabilizacao WHERE id_tabela_pcp = 100$$,
                  $$VALUES ('OP'::varchar, 'OP 100'::text, '100/5104'::text, 1::numeric, true)$$,
                  'the run records the order, its key and the user');
SELECT pkg_inconsistencia_contabil.zera_inconsistencia();
SELECT is((SELECT count(*) FROM tavro_fis.inconsistencia_contabilizacao WHERE id_tabela_pcp = 100), 0::bigint,
          'clearing removes the rows of the current user');
SELECT is((SELECT descricao_erro FROM tavro_fis.inconsistencia_contabilizacao WHERE usuario = 'outro'), 'de outro usuário',
          'clearing never removes another user''s rows');

SELECT * FROM finish();
ROLLBACK;
